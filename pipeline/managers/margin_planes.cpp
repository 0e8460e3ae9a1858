/*
 * Owns the plane allocations and clears or copies byte regions in them. Allocation comes first, as
 * it fills the view from which later requests take the memory type and addresses. For OpenCL
 * memory a request is planned in rows, words or bytes and queued on the main queue; for host
 * memory it is left in two shared pointers that the worker threads read. Host requests must
 * therefore come one at a time.
 */
#include "pipeline/managers/margin_planes.h"

#include "kernels/margins.cl.h"

#include <algorithm>
#include <cstring>

namespace talvo_plexa {

using enum ModuleStatus;

uint64_t getMarginBytes(const BufferManagerParam& param, uint32_t plane)
{
    // Capped just beyond what can be allocated, so that sums of margins and stripes cannot wrap.
    constexpr uint64_t kTooLarge = uint64_t{UINT32_MAX} + 1;
    // Even the capped value exceeds what one plane may hold, so such a margin is still refused at
    // allocation.
    return std::min(getPlaneBytes(param.desc.format, param.desc.plane[plane].width, param.marginRows[plane], plane),
                    kTooLarge);
}

ModuleStatus MarginPlanes::allocate(const BufferManagerParam& param, const PerPlane<uint64_t>& planeBytes,
                                    ErrorText& error)
{
    view_.desc = param.desc;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // If a later plane fails, the earlier ones stay allocated until release or destruction.
        TALVO_PLEXA_TRY(storage_[p].allocate(param, planeBytes[p], error));
        // The cast loses nothing, because the storage has just refused anything above 32 bits.
        view_.desc.plane[p].size = static_cast<uint32_t>(planeBytes[p]);
        view_.planes[p].address = storage_[p].address();
    }
    if (!isOpenCL(param.desc.bufferType)) {
        // Margins are tens of rows that other cores wrote: too much for the producer's thread alone.
        constexpr uint32_t kChunkBytes = 32 << 10;
        // At least one worker is requested, since fillOnHost fails on a pool without any.
        if (hostWorkers_.create<&MarginPlanes::fillChunk>(this, std::max(param.threads, 1u), kChunkBytes) != 0)
            return error.fail(Failed, "Failed to start worker threads");
        return Ok;
    }
    resource_ = *param.clResource;
    return createKernels(error);
}

ModuleStatus MarginPlanes::createKernels(ErrorText& error)
{
    if (buildProgram(program_, resource_, kernels::margins) != CL_SUCCESS)
        return error.fail(ClError, "Failed to create program\n");
    // The pairs hold references, so the loop below fills the member kernels themselves.
    const std::pair<ClKernel&, const char*> kernels[] = {
        {words_.copy, "kernel_CopyBuffer"},       {image_.copy, "kernel_CopyImage"},
        {words_.clear, "kernel_ZeroResetBuffer"}, {image_.clear, "kernel_ZeroResetImage"},
        {bytes_.copy, "kernel_CopyBytes"},        {bytes_.clear, "kernel_ZeroResetBytes"}};
    for (const auto& [kernel, name] : kernels) {
        if (createKernel(kernel, program_, name) != CL_SUCCESS)
            return error.fail(ClError, "Failed to clCreateKernel\n");
    }
    return Ok;
}

ModuleStatus MarginPlanes::release(ErrorText& error)
{
    ModuleStatus status = Ok;
    // A failure does not stop the remaining releases. The first storage error is the one reported,
    // and OpenCL codes count only if there was none.
    for (PlaneStorage& plane : storage_)
        keepFirstFailure(status, plane.release(error));
    view_ = {};
    hostWorkers_.terminate();

    cl_int codes = CL_SUCCESS;
    // The bitwise OR runs both releases; a logical one would skip the second after a failure.
    for (KernelPair* kernels : {&image_, &words_, &bytes_})
        codes |= kernels->clear.release() | kernels->copy.release();
    codes |= program_.release();
    if (status == Ok && codes != CL_SUCCESS)
        return error.fail(ClError, "Failed to release OpenCL resources\n");
    return status;
}

/// `offsetBits` is the bitwise OR of the launch's offsets.
MarginPlanes::Launch MarginPlanes::planLaunch(uint32_t offsetBits, uint32_t bytes) const
{
    // An image is addressed by whole rows: 61440 bytes in lines of 30720 make 2 rows.
    if (view_.getBufferType() == BufferType::ClImage)
        return {image_, view_.lineBytes(0), {view_.getPlaneWidth(0), bytes / view_.lineBytes(0)}};
    constexpr uint32_t kWordBytes = sizeof(cl_uint2);
    // The OR is a multiple of 8 only if each value is. Offsets 16 and 24 with 40 bytes give 56, so
    // 5 words are launched; an offset of 20 instead of 16 makes it 60, so 40 single bytes are.
    if ((offsetBits | bytes) % kWordBytes == 0)
        return {words_, kWordBytes, bytes / kWordBytes};
    return {bytes_, 1, bytes};
}

template <class... Args>
ModuleStatus MarginPlanes::launch(ErrorText& error, const ClKernel& kernel, WorkSize items, const Args&... args)
{
    // OpenCL captures the arguments when the kernel is enqueued, so one kernel object can serve
    // successive launches, but not two threads at once.
    if (setKernelArgs(kernel.get(), args...) != CL_SUCCESS)
        return error.fail(ClError, "Failed to clSetKernelArg()\n");
    if (enqueueKernel(resource_.queue, kernel.get(), items) != CL_SUCCESS)
        return error.fail(ClError, "Failed to clEnqueueNDRangeKernel()\n");
    return Ok;
}

ModuleStatus MarginPlanes::clear(uint32_t plane, uint32_t offset, uint32_t bytes, ErrorText& error)
{
    // A margin already full of data asks for zero bytes, and some OpenCL versions reject an empty
    // launch.
    if (bytes == 0)
        return Ok;
    if (view_.getBufferType() == BufferType::Host)
        return fillOnHost(nullptr, view_.hostData(plane) + offset, bytes, error);
    const Launch plan = planLaunch(offset, bytes);
    // The kernel counts in its own units: byte 4096 becomes word 512.
    return launch(error, plan.kernels.clear, plan.items, view_.clMemory(plane), offset / plan.unitBytes);
}

ModuleStatus MarginPlanes::copy(uint32_t plane, uint32_t from, uint32_t to, uint32_t bytes, ErrorText& error)
{
    if (bytes == 0)
        return Ok;
    if (view_.getBufferType() == BufferType::Host)
        return fillOnHost(view_.hostData(plane) + from, view_.hostData(plane) + to, bytes, error);
    // Work items run in no fixed order, so overlapping regions could be overwritten before they
    // are read.
    const Launch plan = planLaunch(from | to, bytes);
    const cl_mem memory = view_.clMemory(plane);
    return launch(error, plan.kernels.copy, plan.items, memory, from / plan.unitBytes, memory, to / plan.unitBytes);
}

ModuleStatus MarginPlanes::fillOnHost(const std::byte* from, std::byte* to, uint32_t bytes, ErrorText& error)
{
    // Set before the run starts, because fillChunk reads the request from these members.
    hostFrom_ = from;
    hostTo_ = to;
    // A pool that has lost its workers would report success without a byte written.
    if (hostWorkers_.workerCount() == 0 || hostWorkers_.run(bytes) != 0)
        return error.fail(Failed, "Failed to run worker threads");
    return Ok;
}

void MarginPlanes::fillChunk(uint32_t, uint32_t first, uint32_t count) const
{
    if (hostFrom_)
        std::memcpy(hostTo_ + first, hostFrom_ + first, count);
    else
        std::memset(hostTo_ + first, 0, count);
}

} // namespace talvo_plexa
