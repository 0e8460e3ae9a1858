/*
 * Copies stripes from source to destination, a set number of calls late. `initialize` picks the
 * back end from the destination's buffer type: worker threads for host memory, a kernel for OpenCL
 * buffers. `setParam` with null then arms a frame, and each `process` call queues its source and,
 * once enough are held, copies the oldest. After the source that ends the frame, calls without a
 * source empty the queue, and copying the last stripe returns the module to idle.
 */
#include "pipeline/delay.h"

#include "kernels/copy.cl.h"
#include "opencl/kernel.h"
#include "pipeline/buffer_queue.h"
#include "pipeline/cpu_threads.h"

#include <cstring>

namespace talvo_plexa {
namespace {

using enum ModuleStatus;

constexpr uint32_t kMaxThreads = 4; // More would only wait for memory.
// The pool hands out this many bytes at a time. A plane of 100000 bytes makes four chunks, the
// last of 160 bytes, and a plane no larger than one chunk is copied by a single worker.
constexpr uint32_t kChunkBytes = 33280;
constexpr uint32_t kKernelUnitBytes = 16;
constexpr size_t kMaxLocalSize = 64;

class Delay final : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam || !info)
            return fail(InvalidParameter, "parameter not specified");
        info->desc = common->srcDesc;
        info->heldInputBuffers = static_cast<const DelayParam*>(moduleParam)->delay;
        info->hostBytes = info->deviceBytes = 0;
        return Ok;
    }

    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override
    {
        if (state_ != ModuleState::Uninitialized)
            return fail(Unsupported, "Already initialized");
        if (!common || !moduleParam)
            return fail(InvalidParameter, "parameter not specified");
        const auto& param = *static_cast<const DelayParam*>(moduleParam);
        type_ = common->dstBufferType;
        delay_ = param.delay;
        // `process` pushes before it pops, so the queue briefly holds one stripe more than the
        // delay.
        held_.reserve(size_t{delay_} + 1);
        TALVO_PLEXA_TRY(onDevice() ? createCopyKernel(common->clResource) : startWorkers(param.threads));
        state_ = ModuleState::Idle;
        return Ok;
    }

    ModuleStatus setParam(const void* moduleParam) override
    {
        if (moduleParam)
            return fail(InvalidState, "changing parameter not supported");
        // Drops what an unfinished frame may have left, so that it cannot come out as part of the
        // next one.
        held_.clear();
        state_ = ModuleState::Streaming;
        return Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        TALVO_PLEXA_TRY(checkCall(src, dst));
        if (src) {
            held_.push(*src);
            if (src->isEndOfFrame())
                state_ = ModuleState::Draining;
        }
        // With a delay of 2, the first two calls answer with empty planes and the third copies
        // stripe 1. The end of the frame lifts the condition: of five stripes, the last two come
        // out on two further calls without a source. A frame shorter than the delay drains as soon
        // as its last stripe arrives.
        if (state_ == ModuleState::Streaming && held_.size() <= delay_) {
            dst->setEndOfFrame(false);
            for (uint32_t p = 0; p < kMaxPlanes; ++p)
                dst->setDataSize(p, 0);
            return Ok;
        }
        if (held_.empty())
            return fail(InvalidState, "queue is empty");

        TALVO_PLEXA_TRY(copyStripe(queue, held_.pop(), *dst));
        if (dst->isEndOfFrame())
            state_ = ModuleState::Idle;
        return Ok;
    }

    ModuleStatus uninitialize() override
    {
        state_ = ModuleState::Uninitialized;
        held_.clear();
        // Both handles are released before either code is looked at, so a failure of the first
        // does not keep the second.
        const cl_int kernelCode = kernel_.release();
        const cl_int programCode = program_.release();
        if (kernelCode != CL_SUCCESS)
            return fail(ClError, "Failed to clReleaseKernel(): %d", kernelCode);
        if (programCode != CL_SUCCESS)
            return fail(ClError, "Failed to release program: %d", programCode);
        return pool_.terminate() == 0 ? Ok : Failed;
    }

private:
    bool onDevice() const { return type_ == BufferType::ClBuffer; }

    ModuleStatus startWorkers(uint32_t threads)
    {
        // A pool without workers would skip the job and still report success, so zero is refused
        // here.
        if (threads == 0)
            return fail(InvalidParameter, "Invalid number of threads %d", threads);
        if (pool_.create<&Delay::copyChunk>(this, std::min(threads, kMaxThreads), kChunkBytes) != 0)
            return fail(Failed, "Failed to start worker threads");
        return Ok;
    }

    ModuleStatus createCopyKernel(const ClResource* resource)
    {
        if (!resource)
            return fail(InvalidParameter, "cl resource not specified");
        if (buildProgram(program_, *resource, kernels::copy) != CL_SUCCESS)
            return fail(ClError, "Failed to create program");
        if (createKernel(kernel_, program_, "kernel_copy") != CL_SUCCESS)
            return fail(ClError, "Failed to clCreateKernel()");
        if (getKernelWorkGroupSize(kernel_.get(), resource->device, localSize_) != CL_SUCCESS)
            return fail(ClError, "Failed to clGetKernelWorkGroupInfo()");
        localSize_ = std::min(localSize_, kMaxLocalSize);
        return Ok;
    }

    ModuleStatus checkCall(const IVideoBuffer* src, const IVideoBuffer* dst)
    {
        if (state_ != ModuleState::Streaming && state_ != ModuleState::Draining)
            return fail(Unsupported, "Cannot process() before setParam()");
        if (state_ == ModuleState::Streaming && !src)
            return fail(InvalidState, "src not specified");
        if (state_ == ModuleState::Draining && src)
            return fail(InvalidState, "src specified after input completed");
        return dst ? Ok : fail(InvalidState, "dst not specified");
    }

    ModuleStatus checkStripe(const IVideoBuffer& src, const IVideoBuffer& dst)
    {
        if (src.getFormat() != dst.getFormat())
            return fail(InvalidState, "src/dst format mismatch");
        if (src.getBufferType() != dst.getBufferType() || src.getBufferType() != type_)
            return fail(InvalidState, "Invalid memory object");
        // Only the planes that the format has are checked. Device sizes must also be multiples of
        // four bytes: 1000 passes, 1002 does not.
        for (uint32_t p = 0; p < getPlaneCount(src.getFormat()); ++p) {
            if (src.getDataSize(p) == 0 || (onDevice() && src.getDataSize(p) % sizeof(cl_uint) != 0))
                return fail(InvalidState, "Invalid video plane");
        }
        return Ok;
    }

    ModuleStatus copyStripe(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
    {
        dst.setEndOfFrame(src.isEndOfFrame());
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            dst.setDataSize(p, src.getDataSize(p));
            dst.setDataOffset(p, src.getDataOffset(p));
        }
        TALVO_PLEXA_TRY(checkStripe(src, dst));
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            if (src.getPlaneAddress(p) && dst.getPlaneAddress(p))
                TALVO_PLEXA_TRY(onDevice() ? copyOnDevice(queue, src, dst, p) : copyOnHost(src, dst, p));
        }
        return Ok;
    }

    ModuleStatus copyOnHost(const IVideoBuffer& src, const IVideoBuffer& dst, uint32_t plane)
    {
        // The job receives only a range, so the plane's addresses travel in members. They may
        // change from plane to plane because `run` returns only when the whole plane is copied.
        copyFrom_ = src.hostData(plane);
        copyTo_ = dst.hostData(plane);
        return pool_.run(src.getDataSize(plane)) == 0 ? Ok : Failed;
    }

    void copyChunk(uint32_t, uint32_t first, uint32_t count) { std::memcpy(copyTo_ + first, copyFrom_ + first, count); }

    /// The kernel copies the whole units of a plane whose offsets suit it, and the runtime what is left.
    ModuleStatus copyOnDevice(cl_command_queue queue, const IVideoBuffer& src, const IVideoBuffer& dst, uint32_t plane)
    {
        const uint32_t from = src.getStorageOffset(plane);
        const uint32_t to = dst.getStorageOffset(plane);
        const uint32_t bytes = src.getDataSize(plane);
        // The combined value is a multiple of 16 only if both offsets are. For 1000 bytes at
        // offsets 0 and 64 the kernel takes 62 units, or 992 bytes, and the runtime the last 8.
        // With one offset at 8 the runtime takes all 1000.
        const uint32_t units = (from | to) % kKernelUnitBytes == 0 ? bytes / kKernelUnitBytes : 0;
        if (units != 0) {
            if (setKernelArgs(kernel_.get(), units, from, to, src.clMemory(plane), dst.clMemory(plane)) != CL_SUCCESS)
                return fail(ClError, "Failed to clSetKernelArg()");
            // The global size is rounded up to whole work-groups: 1000 units in groups of 64
            // become 1024 work-items. The kernel therefore gets the true count as an argument.
            if (enqueueKernel(queue, kernel_.get(), roundUp<size_t>(units, localSize_), localSize_) != CL_SUCCESS)
                return fail(ClError, "Failed to clEnqueueNDRangeKernel()");
        }
        const uint32_t done = units * kKernelUnitBytes;
        // Skipped when nothing is left, as OpenCL may reject a copy of zero bytes. The copy is
        // only enqueued here, so Ok does not mean that the bytes have arrived.
        if (done != bytes && cl().clEnqueueCopyBuffer(queue, src.clMemory(plane), dst.clMemory(plane), from + done,
                                                      to + done, bytes - done, 0, nullptr, nullptr) != CL_SUCCESS)
            return fail(ClError, "Failed to clEnqueueCopyBuffer()");
        return Ok;
    }

    BufferType type_ = BufferType::Host;
    uint32_t delay_ = 0;
    BufferQueue held_; ///< The input manager keeps these from the producer.

    const std::byte* copyFrom_ = nullptr;
    std::byte* copyTo_ = nullptr;
    CpuThreads pool_;

    ClProgram program_;
    ClKernel kernel_;
    size_t localSize_ = 0;
};

} // namespace

ModulePtr createDelay()
{
    return makeModule<Delay>();
}

} // namespace talvo_plexa
