// The executor between frames: building, initialising and tearing down a chain.

#include "opencl/device.h"
#include "pipeline/buffer_transfer.h"
#include "pipeline/module_pipeline.h"
#include "pipeline/route.h"
#include "pipeline/worker_crew.h"

#include <algorithm>

namespace talvo_plexa {

using enum ModuleStatus;

namespace {

// The first match wins, so a Host end settles the name before an image end is looked at: Host to
// ClImage is an Upload, not a BuffToImage. The result becomes the stage's name, which checkModule
// puts in front of its error texts.
const char* transferName(BufferType from, BufferType to)
{
    using enum BufferType;
    if (from == Host)
        return "Upload";
    if (to == Host)
        return "Download";
    if (from == ClImage)
        return "ImageToBuff";
    if (to == ClImage)
        return "BuffToImage";
    if (from == MetalTexture)
        return "TexToBuff";
    return to == MetalTexture ? "TexToImage" : "";
}

// The buffer managers keep sizes and running offsets in 32 bits, so a frame with a plane of
// 4294967296 bytes or more is turned down before an offset into it could wrap.
bool fitsOffsets(const VideoBufferDesc& desc)
{
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        if (getPlaneBytes(desc.format, desc.plane[p].width, desc.plane[p].height, p) > UINT32_MAX)
            return false;
    }
    return true;
}

/// Sets how many buffers a boundary has. Those next to a transfer have more, so that it can run ahead.
void countBuffers(BufferManagerParam& param, const PipelineSettings& settings, Route producer, Route consumer,
                  uint32_t held)
{
    // The caller's memory is never staged: a User boundary keeps PinnedMode::None, and
    // UserBufferManager::initialize refuses anything else.
    const bool pinned = settings.pinnedTransfers && param.managerType != BufferManagerType::User;
    const bool concurrent = settings.overlap || settings.metalMode;
    // The consumer goes on reading this many stripes after it has handed them back, so they come
    // on top of those that the two sides exchange.
    param.reservedDstBuffers = held;
    param.minSrcBuffers = param.managerType == BufferManagerType::Margin ? 2 : 1;
    // The plain case: a Margin boundary whose consumer holds 1 stripe gets 2 + 1 = 3 buffers, a
    // Fixed one 1 + 1 = 2. The branches below replace or extend this, and each keeps numBuffers at
    // or above minSrcBuffers + held, which BufferManager::initialize insists on.
    param.numBuffers = param.minSrcBuffers + held;

    if (consumer == Route::Upload) {
        // One filled stripe is enough for the upload to start, while the larger ring lets the
        // producer run ahead: a base count of 4 with 1 held gives 5 buffers.
        param.minSrcBuffers = 1;
        param.numBuffers = settings.baseBufferCount + held;
        param.pinnedMode = pinned ? PinnedMode::HostWrites : PinnedMode::None;
    } else if (producer == Route::Download) {
        // Here the reader's minimum rises too: a base count of 4 with 1 held gives 5 buffers, of
        // which 4 are to be filled, so that several downloads can be under way before the host
        // needs the first.
        param.minSrcBuffers = settings.baseBufferCount;
        param.numBuffers = settings.baseBufferCount + held;
        param.pinnedMode = pinned ? PinnedMode::DeviceWrites : PinnedMode::None;
    } else if (concurrent && producer == Route::Upload) {
        // The extra buffer lets the upload fill one stripe while a kernel reads another; without
        // it, a Fixed boundary with nothing held would have a single buffer and the two would take
        // turns.
        param.numBuffers += 1;
        param.metalFlag = settings.metalMode;
    } else if (concurrent && consumer == Route::Download) {
        param.minSrcBuffers = 2;
        param.numBuffers = 2 + held;
        param.metalFlag = settings.metalMode;
    }
}

// OpenCL may call this asynchronously with the context's errors, so it touches no state; failures
// are taken from the return codes instead.
void CL_CALLBACK ignoreNotification(const char*, const void*, size_t, void*) {}

} // namespace

ModuleStatus ModulePipeline::checkModule(const ModuleEntry& entry, ModuleStatus status)
{
    if (status == Ok)
        return Ok;
    // Kept beside the text so that getFailedModule can tell which stage refused; prepare clears it
    // at its start.
    failedModule_ = entry.module.get();
    return error_.fail(status, "%s: %s", entry.name.c_str(), entry.module->getErrorMessage());
}

ModuleStatus ModulePipeline::checkManager(const IBufferManager& manager, int boundary, ModuleStatus status)
{
    return status == Ok ? Ok : error_.fail(status, "BufferManager(%d): %s", boundary, manager.getErrorMessage());
}

ModuleStatus ModulePipeline::checkOutputManager(const ModuleEntry& entry, ModuleStatus status)
{
    // The boundary's number is the producer's index, found by pointer distance, so `entry` must be
    // an element of entries_ and not a copy.
    return checkManager(*entry.outputManager, static_cast<int>(&entry - entries_.data()), status);
}

void ModulePipeline::configure(const PipelineSettings& settings)
{
    // Has to come before registerModule, because insertEntry copies the thread count and the image
    // limit into each stage.
    settings_ = settings;
    // A count of 0 would leave a transfer's boundary with no buffer beyond the held ones, too few
    // for the ring to accept.
    if (settings_.baseBufferCount == 0)
        settings_.baseBufferCount = PipelineSettings{}.baseBufferCount;
    timingEnabled_ = false;
    frameCount_ = 0;
    flushTimer_ = finishTimer_ = {};
    profiler_.clear();
    profiler_.setOutput(settings.clProfile);
    // This pointer is also the switch for profiling: createQueues asks for profiling queues only
    // when it is set.
    clResource_.profiler = settings.clProfile ? &profiler_ : nullptr;
}

ModuleStatus ModulePipeline::registerModule(const char* name, ModulePtr module, BufferType srcBufferType,
                                            BufferType dstBufferType, ModuleParam moduleParam)
{
    return insertEntry(entries_.size(), name, std::move(module), srcBufferType, dstBufferType, std::move(moduleParam));
}

ModuleStatus ModulePipeline::insertEntry(size_t index, const char* name, ModulePtr module, BufferType srcBufferType,
                                         BufferType dstBufferType, ModuleParam moduleParam)
{
    // Both arguments are owned here by now, so when one is null the other is freed on return.
    if (!module || !moduleParam)
        return error_.fail(OutOfMemory, "Insufficient memory");
    // The address of clResource_ is handed out while it is still empty; initializeOpenCL fills it
    // in before the modules are initialised. Only the first stage has no source, hence None, while
    // Unknown marks a descriptor that propagateDescriptors has yet to supply.
    const CommonParam common{.numThreads = settings_.numThreads,
                             .srcBufferType = srcBufferType,
                             .dstBufferType = dstBufferType,
                             .clResource = settings_.metalMode ? nullptr : &clResource_,
                             .srcDesc = {index == 0 ? VideoFormat::None : VideoFormat::Unknown},
                             .largestImage = settings_.largestImage};
    // Inserting may move the entries, so no reference or pointer to an entry may be kept across
    // this call; insertTransfers works with indices for that reason.
    entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(index),
                    {name, std::move(module), common, std::move(moduleParam)});
    return Ok;
}

std::vector<std::string> ModulePipeline::getModuleNames() const
{
    std::vector<std::string> names;
    for (const ModuleEntry& entry : entries_)
        names.push_back(entry.name);
    return names;
}

std::vector<BufferManagerType> ModulePipeline::getManagerTypes() const
{
    std::vector<BufferManagerType> types;
    for (const ModuleEntry& entry : entries_) {
        // The last stage writes to no boundary and has no manager, so the result is one shorter
        // than the chain.
        if (entry.outputManager)
            types.push_back(entry.outputManagerParam.managerType);
    }
    return types;
}

VideoFormat ModulePipeline::getInputFormat(const ICoreModule* module) const
{
    for (const ModuleEntry& entry : entries_) {
        if (entry.module.get() == module)
            return entry.common.srcDesc.format;
    }
    return VideoFormat::Unknown;
}

ModuleStatus ModulePipeline::describe(ModuleEntry& entry, ModuleOutputInfo& info)
{
    // Starts from the defaults, so that a field which a module leaves alone does not carry over
    // from an earlier answer.
    info = {};
    return checkModule(entry, entry.module->getOutputInfo(&entry.common, entry.moduleParam.get(), &info));
}

ModuleStatus ModulePipeline::prepare(MemorySize* memory, VideoBufferDesc* finalOutput)
{
    failedModule_ = nullptr;
    // The order matters: transfers are stages that need descriptors of their own, and planBoundary
    // asks modules questions that they answer from their source descriptors. A failure leaves the
    // steps already taken in place.
    TALVO_PLEXA_TRY(insertTransfers());
    TALVO_PLEXA_TRY(propagateDescriptors());
    // Written as an addition because size() - 1 would wrap to a huge count for an empty chain.
    for (size_t boundary = 0; boundary + 1 < entries_.size(); ++boundary)
        TALVO_PLEXA_TRY(planBoundary(boundary));
    if (memory)
        TALVO_PLEXA_TRY(getRequiredMemory(memory));
    if (finalOutput && !entries_.empty()) {
        ModuleOutputInfo info;
        TALVO_PLEXA_TRY(describe(entries_.back(), info));
        *finalOutput = info.desc;
    }
    return Ok;
}

ModuleStatus ModulePipeline::insertTransfers()
{
    for (size_t next = 1; next < entries_.size(); ++next) {
        const BufferType from = entries_[next - 1].common.dstBufferType;
        const BufferType to = entries_[next].common.srcBufferType;
        // The new transfer takes the place at `next` and reads `from`. The following pass compares
        // its `to` with the old entry, now one further on, and finds them equal, so a mismatch
        // gets exactly one transfer.
        if (from != to) {
            TALVO_PLEXA_TRY(insertEntry(next, transferName(from, to), createBufferTransfer(), from, to,
                                        makeModuleParam(BufferTransferParam{settings_.overlap})));
        }
    }
    return Ok;
}

ModuleStatus ModulePipeline::propagateDescriptors()
{
    for (size_t next = 1; next < entries_.size(); ++next) {
        ModuleEntry& producer = entries_[next - 1];
        VideoBufferDesc& input = entries_[next].common.srcDesc;
        // Each input is filled in once only, so a second prepare on a chain of two or more stages
        // stops here.
        if (input.format != VideoFormat::Unknown)
            return error_.fail(InvalidState, "Next src buffer template must be UNKNOWN");
        ModuleOutputInfo info;
        TALVO_PLEXA_TRY(describe(producer, info));
        if (info.desc.format < VideoFormat::Bitstream)
            return error_.fail(InvalidState, "Invalid video buffer format: %d", toCode(info.desc.format));
        if (!fitsOffsets(info.desc))
            return error_.fail(InvalidParameter, "%s: Frame size too large", producer.name.c_str());
        // The next pass asks this stage for its output, which depends on the descriptor stored
        // here, so the walk has to go from front to back.
        input = info.desc;
    }
    return Ok;
}

ModuleStatus ModulePipeline::planBoundary(size_t boundary)
{
    ModuleEntry& producer = entries_[boundary];
    ModuleEntry& consumer = entries_[boundary + 1];
    ModuleOutputInfo wanted;
    TALVO_PLEXA_TRY(describe(consumer, wanted));
    if (wanted.desc.format == VideoFormat::Unknown)
        return error_.fail(InvalidState, "Invalid video buffer format: %d", toCode(wanted.desc.format));

    ModuleOutputInfo offered;
    TALVO_PLEXA_TRY(describe(producer, offered));

    // At the first boundary the first stage presents the caller's input, and at the last one the
    // final stage receives the caller's output. In a chain of two stages, the only boundary is
    // both.
    const bool callerMemory =
        (boundary == 0 && settings_.userInput) || (&consumer == &entries_.back() && settings_.userOutput);
    // A consumer that reads rows at any pitch can take a producer's windows onto the stripes it holds, in place of
    // copies of their rows, where those stripes are the chain's own.
    const bool sourceIsOwn =
        boundary > 0 && entries_[boundary - 1].outputManagerParam.managerType != BufferManagerType::User;
    // All conditions must hold, or the rows are copied into an ordinary ring. The consumer must
    // want a Fixed ring, since a window brings no margin rows, and the memory must be Host, as
    // BufferManager::initialize accepts no other kind for a View. The check on the preceding
    // boundary relies on prepare planning them in order.
    const bool windows = !callerMemory && sourceIsOwn && offered.lendsSource && wanted.readsWindows &&
                         wanted.inputManagerType == BufferManagerType::Fixed &&
                         producer.common.dstBufferType == BufferType::Host;
    const BufferManagerType managerType = windows ? BufferManagerType::View : wanted.inputManagerType;
    BufferManagerParam& param = producer.outputManagerParam;
    // The caller's memory overrides the kind that the consumer wants. The margins are still passed
    // on, so a consumer that needs rows around its stripes there is refused when the manager is
    // initialised.
    param = {.managerType = callerMemory ? BufferManagerType::User : managerType,
             .clResource = &clResource_,
             .desc = consumer.common.srcDesc,
             .marginRows = wanted.inputMarginRows,
             .threads = settings_.numThreads,
             .largestImage = settings_.largestImage};
    countBuffers(param, settings_, routeOf(producer.common), routeOf(consumer.common), wanted.heldInputBuffers);

    producer.outputManager = createBufferManager(param.managerType);
    // Borrowed: the producer's entry owns the manager. The manager itself stays put if the entries
    // are moved.
    consumer.inputManager = producer.outputManager.get();
    return producer.outputManager ? Ok : error_.fail(OutOfMemory, "Insufficient memory");
}

ModuleStatus ModulePipeline::getRequiredMemory(MemorySize* memory)
{
    // Summed apart from the result, so that a failure part-way leaves *memory as it was.
    MemorySize total;
    for (ModuleEntry& entry : entries_) {
        ModuleOutputInfo info;
        TALVO_PLEXA_TRY(describe(entry, info));
        MemorySize buffers;
        // Null for the last stage, and for every stage before prepare; only the module's own
        // memory is counted then.
        if (IBufferManager* manager = entry.outputManager.get())
            TALVO_PLEXA_TRY(checkOutputManager(entry, manager->getRequiredMemory(&entry.outputManagerParam, &buffers)));
        total.hostBytes += info.hostBytes + buffers.hostBytes;
        total.deviceBytes += info.deviceBytes + buffers.deviceBytes;
    }
    *memory = total;
    return Ok;
}

ModuleStatus ModulePipeline::checkInitialize(cl_device_id device)
{
    if (settings_.metalMode)
        return metalNotSupported();
    // A chain that stays in host memory needs no device, and null is accepted for it.
    if (usesOpenCL() && !device)
        return error_.fail(InvalidState, "gpu_device_id must be specified");
    return Ok;
}

ModuleStatus ModulePipeline::initialize(cl_device_id device, cl_context context)
{
    TALVO_PLEXA_TRY(checkInitialize(device));
    if (usesOpenCL())
        TALVO_PLEXA_TRY(initializeOpenCL(device, context));

    // Lives until this method returns and so spans every module's initialize; inside the loop it
    // would cover one module at a time.
    const WorkerCrew::Sharing oneCrewForAllStages;
    for (ModuleEntry& entry : entries_) {
        TALVO_PLEXA_TRY(checkModule(entry, entry.module->initialize(&entry.common, entry.moduleParam.get())));
        // Set only after success: a module whose initialize failed may only be destroyed, and
        // uninitialize goes by this flag.
        entry.initialized = true;
    }
    for (ModuleEntry& entry : entries_) {
        if (IBufferManager* manager = entry.outputManager.get())
            TALVO_PLEXA_TRY(checkOutputManager(entry, manager->initialize(&entry.outputManagerParam)));
    }
    return Ok;
}

bool ModulePipeline::uses(BufferType type) const
{
    return std::any_of(entries_.begin(), entries_.end(), [type](const ModuleEntry& entry) {
        return entry.common.srcBufferType == type || entry.common.dstBufferType == type;
    });
}

bool ModulePipeline::usesOpenCL() const
{
    return uses(BufferType::ClBuffer) || uses(BufferType::ClImage);
}

ModuleStatus ModulePipeline::initializeOpenCL(cl_device_id device, cl_context context)
{
    if (!loadOpenCL())
        return error_.fail(ClError, "Failed to load OpenCL");
    // Must be set first, as both createContext and createQueues read the device from clResource_.
    clResource_.device = device;
    TALVO_PLEXA_TRY(createContext(context));
    TALVO_PLEXA_TRY(createQueues());

    // Image support is only asked for when a stage uses images, so a chain of plain buffers still
    // runs on a device without them.
    if (uses(BufferType::ClImage)) {
        cl_bool hasImages = CL_FALSE;
        if (const cl_int code = getDeviceInfo(device, CL_DEVICE_IMAGE_SUPPORT, hasImages))
            return error_.fail(ClError, "Failed to clGetDeviceInfo: %d", code);
        if (!hasImages)
            return error_.fail(ClError, "cl_image not available on this OpenCL device");
    }
    return Ok;
}

ModuleStatus ModulePipeline::createContext(cl_context callerContext)
{
    if (callerContext) {
        // The extra reference makes both branches alike: context_ owns one reference and releases
        // it later, while the caller keeps its own.
        const cl_int code = cl().clRetainContext(callerContext);
        if (code == CL_INVALID_CONTEXT)
            return error_.fail(ClError, "Invalid OpenCL context: %p", static_cast<void*>(callerContext));
        if (code != CL_SUCCESS)
            return error_.fail(ClError, "Failed to clRetainContext(%p): %d", static_cast<void*>(callerContext), code);
        context_ = ClContext(callerContext);
    } else {
        cl_int code = CL_SUCCESS;
        context_ = ClContext(cl().clCreateContext(nullptr, 1, &clResource_.device, ignoreNotification, nullptr, &code));
        if (code != CL_SUCCESS)
            return error_.fail(ClError, "Failed to clCreateContext(): %d", code);
    }
    clResource_.context = context_.get();
    return Ok;
}

ModuleStatus ModulePipeline::createQueues()
{
    const auto create = [this](ClQueue& queue) {
        const cl_command_queue_properties properties = clResource_.profiler ? CL_QUEUE_PROFILING_ENABLE : 0;
        cl_int code = CL_SUCCESS;
        queue = ClQueue(cl().clCreateCommandQueue(context_.get(), clResource_.device, properties, &code));
        return code;
    };

    cl_int code = create(mainQueue_);
    // These two codes get texts of their own because a caller can cause them, for instance with a
    // context made for another device. Other codes fall through to the general message at the end.
    if (code == CL_INVALID_CONTEXT)
        return error_.fail(ClError, "Invalid OpenCL context: %p", static_cast<void*>(context_.get()));
    if (code == CL_INVALID_DEVICE) {
        return error_.fail(ClError, "Invalid OpenCL device (or not associated with specified context): %p",
                           static_cast<void*>(clResource_.device));
    }
    clResource_.queue = mainQueue_.get();
    for (ClQueue* queue : {&uploadQueue_, &downloadQueue_}) {
        // After a failure no further queue is created, so `code` still holds the first error.
        // Without overlap both transfer queues stay empty and only the main one exists.
        if (code == CL_SUCCESS && settings_.overlap)
            code = create(*queue);
    }
    return code == CL_SUCCESS ? Ok : error_.fail(ClError, "Failed to clCreateCommandQueue(): %d", code);
}

ModuleStatus ModulePipeline::setModuleParam(ICoreModule* module, const void* param)
{
    for (ModuleEntry& entry : entries_) {
        if (entry.module.get() == module)
            return checkModule(entry, module->setParam(param));
    }
    // Modules are matched by address. Null also ends here, since insertEntry never stores a null
    // module.
    return error_.fail(Unsupported, "Specified instance not registered");
}

ModuleStatus ModulePipeline::uninitialize()
{
    ModuleStatus status = Ok;
    // Buffers go before modules, the reverse of initialize. Failures are noted but stop nothing,
    // so that the chain ends up empty in any case and the first failure is what the caller sees.
    for (ModuleEntry& entry : entries_) {
        if (entry.outputManager)
            keepFirstFailure(status, entry.outputManager->uninitialize());
    }
    for (ModuleEntry& entry : entries_) {
        if (entry.initialized)
            keepFirstFailure(status, entry.module->uninitialize());
    }
    // Before the queues and the context, for the sake of a module whose `initialize` failed half-way.
    entries_.clear();
    profiler_.clear();
    keepFirstFailure(status, releaseOpenCL());
    if (settings_.metalMode)
        keepFirstFailure(status, metalNotSupported());
    return status;
}

ModuleStatus ModulePipeline::releaseOpenCL()
{
    ModuleStatus status = Ok;
    const auto report = [&](const char* call, cl_int code) {
        // Only the first failure writes its text; the remaining objects are released all the same.
        if (code != CL_SUCCESS && status == Ok)
            status = error_.fail(ClError, "Failed to %s(): %d", call, code);
    };
    // The queues go before the context in which they were created.
    for (ClQueue* queue : {&uploadQueue_, &downloadQueue_, &mainQueue_})
        report("clReleaseCommandQueue", queue->release());
    report("clReleaseContext", context_.release());
    // The device, context and queue are forgotten, but the profiler pointer comes from configure
    // and has to outlast a teardown.
    clResource_ = {.profiler = clResource_.profiler};
    return status;
}

} // namespace talvo_plexa
