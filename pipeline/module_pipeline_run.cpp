// The executor during a frame: the scheduler, and its timing.

#include "pipeline/module_pipeline.h"
#include "pipeline/route.h"

namespace talvo_plexa {

using enum ModuleStatus;

namespace {

/// A frame that needs more than this has a module that will never finish.
constexpr uint32_t kMaxVisits = 1'000'000;

// What stands for the boundary in a manager's message, where that is not its index.
constexpr int kDuringFrame = -1;
constexpr int kCallerInput = 0;
constexpr int kCallerOutput = 100;

} // namespace

ModuleStatus ModulePipeline::runFrame(const UserBuffers* input, const UserBuffers* output)
{
    const ModuleStatus status = releaseRetainedPlanes(carryFrame(input, output));
    if (status != Ok) {
        for (ModuleEntry& entry : entries_)
            entry.module->abandonFrame();
    } else if (timingEnabled_) {
        ++frameCount_;
    }
    return status;
}

ModuleStatus ModulePipeline::carryFrame(const UserBuffers* input, const UserBuffers* output)
{
    TALVO_PLEXA_TRY(armChain());
    TALVO_PLEXA_TRY(attachUserBuffers(input, output));
    if (settings_.metalMode)
        return metalNotSupported();

    ModuleStatus status = Ok;
    try {
        status = schedule();
    } catch (const std::bad_alloc&) {
        // Commands that touch the caller's memory may be in flight, so this too must pass through the finish.
        status = error_.fail(OutOfMemory, "Insufficient memory");
    }
    status = finishQueues(status);
    profiler_.print();
    profiler_.clear();
    return status;
}

ModuleStatus ModulePipeline::armChain()
{
    for (ModuleEntry& entry : entries_) {
        TALVO_PLEXA_TRY(checkModule(entry, entry.module->setParam(nullptr)));
        if (IBufferManager* manager = entry.outputManager.get())
            TALVO_PLEXA_TRY(checkOutputManager(entry, manager->reset(nullptr)));
    }
    return Ok;
}

ModuleStatus ModulePipeline::attachUserBuffers(const UserBuffers* input, const UserBuffers* output)
{
    if ((settings_.userInput && !input) || (settings_.userOutput && !output))
        return error_.fail(InvalidParameter, "User buffer not specified");
    if ((!settings_.userInput && input) || (!settings_.userOutput && output))
        return error_.fail(Unsupported, "User buffer cannot be specified");
    if (entries_.size() < 2 || !entries_.back().inputManager)
        return error_.fail(Unsupported, "Pipeline not prepared");

    const ModuleEntry& first = entries_.front();
    const ModuleEntry& last = entries_.back();
    if (input && isOpenCL(first.common.dstBufferType))
        TALVO_PLEXA_TRY(retainPlanes(*input, first.outputManagerParam.desc.format));
    if (output && isOpenCL(last.common.dstBufferType))
        TALVO_PLEXA_TRY(retainPlanes(*output, last.common.srcDesc.format));
    if (input)
        TALVO_PLEXA_TRY(checkManager(*first.outputManager, kCallerInput, first.outputManager->reset(input)));
    if (output)
        TALVO_PLEXA_TRY(checkManager(*last.inputManager, kCallerOutput, last.inputManager->reset(output)));
    return Ok;
}

ModuleStatus ModulePipeline::retainPlanes(const UserBuffers& buffers, VideoFormat format)
{
    for (uint32_t p = 0; p < getPlaneCount(format); ++p) {
        const auto memory = static_cast<cl_mem>(buffers.plane[p]);
        if (!memory)
            continue;
        if (const cl_int code = cl().clRetainMemObject(memory))
            return error_.fail(ClError, "Failed to clRetainMemObject(%p): %d", buffers.plane[p], code);
        retainedMemory_[retainedCount_++] = ClMemory(memory);
    }
    return Ok;
}

ModuleStatus ModulePipeline::releaseRetainedPlanes(ModuleStatus status)
{
    for (ClMemory& memory : retainedMemory_) {
        void* const handle = memory.get();
        if (const cl_int code = memory.release(); code != CL_SUCCESS && status == Ok)
            status = error_.fail(ClError, "Failed to clReleaseMemObject(%p): %d", handle, code);
    }
    retainedCount_ = 0;
    return status;
}

/// Makes passes over the chain, in each of which a module takes and writes at most one stripe, until all are done.
ModuleStatus ModulePipeline::schedule()
{
    lastUsedQueue_ = nullptr;
    uint32_t visits = 0;
    for (size_t done = 0; done < entries_.size();) {
        done = 0;
        for (ModuleEntry& entry : entries_) {
            ++visits;
            const ModuleState state = entry.module->getState();
            if (state == ModuleState::Idle || state == ModuleState::Bypassed) {
                ++done;
                continue;
            }
            if (visits > kMaxVisits)
                return error_.fail(InvalidState, "Invalid module status at or before %s", entry.name.c_str());
            if (state == ModuleState::Streaming && entry.inputManager && entry.inputManager->getNumSrcAvailable() == 0)
                break;
            TALVO_PLEXA_TRY(step(entry));
        }
        // The device starts on this pass's work while the host prepares the next.
        if (lastUsedQueue_) {
            if (const cl_int code = flushTimer_.measure([&] { return cl().clFlush(lastUsedQueue_); }))
                return error_.fail(InvalidState, "Failed to clFlush() : %d", code);
        }
    }
    return Ok;
}

/// The nearest entry before (-1) or after (+1) this one that takes part in the frame; null past the chain's end.
const ModulePipeline::ModuleEntry* ModulePipeline::neighbour(const ModuleEntry& entry, ptrdiff_t direction) const
{
    for (ptrdiff_t i = &entry - entries_.data() + direction; i >= 0 && i < std::ssize(entries_); i += direction) {
        if (entries_[i].module->getState() != ModuleState::Bypassed)
            return &entries_[i];
    }
    return nullptr;
}

cl_command_queue ModulePipeline::queueOf(const ModuleEntry& entry) const
{
    if (!settings_.overlap)
        return mainQueue_.get();
    switch (routeOf(entry.common)) {
    case Route::Device: return mainQueue_.get();
    case Route::Upload: return uploadQueue_.get();
    case Route::Download: return downloadQueue_.get();
    default: return nullptr;
    }
}

/// Calls one module once, unless it has nowhere to write.
ModuleStatus ModulePipeline::step(ModuleEntry& entry)
{
    const ModuleEntry* previous = neighbour(entry, -1);
    const ModuleEntry* next = neighbour(entry, +1);
    IBufferManager* input = entry.module->getState() == ModuleState::Streaming ? entry.inputManager : nullptr;
    IBufferManager* output = next ? next->inputManager : nullptr;
    if (output && output->getNumDstAvailable() == 0)
        return Ok;

    const cl_command_queue queue = queueOf(entry);
    if (queue)
        lastUsedQueue_ = queue;

    IVideoBuffer* src = nullptr;
    IVideoBuffer* dst = nullptr;
    if (input)
        TALVO_PLEXA_TRY(checkManager(*input, kDuringFrame,
                                     entry.getSrcTimer.measure([&] { return input->getSrcBuffer(queue, &src); })));
    if (output)
        TALVO_PLEXA_TRY(checkManager(*output, kDuringFrame,
                                     entry.getDstTimer.measure([&] { return output->getDstBuffer(queue, &dst); })));
    TALVO_PLEXA_TRY(
        checkModule(entry, entry.processTimer.measure([&] { return entry.module->process(queue, src, dst); })));

    // A transfer on a queue of its own needs a marker from the main queue before it touches the buffer.
    const auto markerQueue = [&](const ModuleEntry* other, Route transfer) {
        const bool needed =
            settings_.overlap && routeOf(entry.common) == Route::Device && other && routeOf(other->common) == transfer;
        return needed ? queue : nullptr;
    };
    if (input)
        TALVO_PLEXA_TRY(
            checkManager(*input, kDuringFrame, input->releaseSrcBuffer(markerQueue(previous, Route::Upload), src)));
    if (output)
        TALVO_PLEXA_TRY(
            checkManager(*output, kDuringFrame, output->commitDstBuffer(markerQueue(next, Route::Download), dst)));
    return Ok;
}

ModuleStatus ModulePipeline::finishQueues(ModuleStatus status)
{
    for (const ClQueue* queue : {&uploadQueue_, &mainQueue_, &downloadQueue_}) {
        const cl_int code = *queue ? finishTimer_.measure([&] { return cl().clFinish(queue->get()); }) : CL_SUCCESS;
        if (code != CL_SUCCESS && status == Ok)
            status = error_.fail(ClError, "Failed to clFinish(): %d", code);
    }
    return status;
}

void ModulePipeline::enableTiming()
{
    timingEnabled_ = true;
    frameCount_ = 0;
    flushTimer_.enable();
    finishTimer_.enable();
    for (ModuleEntry& entry : entries_) {
        for (StageTimer* timer : {&entry.getSrcTimer, &entry.getDstTimer, &entry.processTimer})
            timer->enable();
    }
}

void ModulePipeline::printTimings(FILE* out) const
{
    if (frameCount_ == 0)
        return;
    const auto perFrame = [this](const StageTimer& timer) { return timer.millisecondsPerFrame(frameCount_); };
    std::fprintf(out, "Total frames %d\n", frameCount_);
    std::fprintf(out, "%20s\tget src\tget dst\tprocess\n", "name");
    for (const ModuleEntry& entry : entries_) {
        std::fprintf(out, "%20s\t%.2f\t%.2f\t%.2f\n", entry.name.c_str(), perFrame(entry.getSrcTimer),
                     perFrame(entry.getDstTimer), perFrame(entry.processTimer));
    }
    std::fprintf(out, "%20s\t%.2f\n", "flush", perFrame(flushTimer_));
    std::fprintf(out, "%20s\t%.2f\n", "finish", perFrame(finishTimer_));
}

} // namespace talvo_plexa
