/*
 * Allocates the memory of one plane as plain host memory, mapped OpenCL memory, an OpenCL buffer
 * or an image, and keeps its address in one pointer whatever the kind. A non-null `mappingQueue_`
 * marks mapped memory and sends its release down a separate path that unmaps first. Allocation
 * does not call release itself, so a storage in use must be released before it is allocated again.
 */
#include "pipeline/managers/plane_storage.h"

#include <algorithm>

namespace talvo_plexa {

using enum ModuleStatus;

PlaneStorage::~PlaneStorage()
{
    // A destructor cannot report failures, so the text is dropped. After an explicit release
    // `mappingQueue_` is null, and nothing is unmapped twice.
    ErrorText unheard;
    release(unheard);
}

ModuleStatus PlaneStorage::allocate(const BufferManagerParam& param, uint64_t bytes, ErrorText& error)
{
    // An unused plane keeps a null address; OpenCL would refuse a buffer of zero bytes.
    if (bytes == 0)
        return Ok;
    if (bytes > UINT32_MAX)
        return error.fail(InvalidParameter, "Buffer size too large");

    switch (param.desc.bufferType) {
    case BufferType::Host:
        if (param.pinnedMode != PinnedMode::None)
            return allocatePinned(param, static_cast<uint32_t>(bytes), error);
        if (!host_.allocate(bytes))
            return error.fail(OutOfMemory, "Failed to _aligned_malloc()");
        address_ = host_.data();
        return Ok;
    case BufferType::ClBuffer:
        if (const cl_int code = createClBuffer(device_, param.clResource->context, CL_MEM_READ_WRITE, bytes))
            return error.fail(ClAllocFailed, "Failed to clCreateBuffer(): %d", code);
        address_ = device_.get();
        return Ok;
    case BufferType::ClImage: return allocateImage(param, static_cast<uint32_t>(bytes), error);
    default: return metalNotSupported();
    }
}

ImageExtent getImageExtent(const BufferManagerParam& param, uint64_t bytes)
{
    const uint32_t width = param.desc.plane[0].width;
    // Without the cap, a size of 2^32 + 16 bytes would be cut to 16 and pass for a tiny image.
    return {width,
            linesFromBytes(param.desc.format, static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)), 0, width)};
}

ModuleStatus PlaneStorage::allocateImage(const BufferManagerParam& param, uint32_t bytes, ErrorText& error)
{
    const cl_image_format format{CL_RGBA, CL_FLOAT};
    const auto [width, rows] = getImageExtent(param, bytes);
    cl_int code = CL_SUCCESS;
    // The row pitch is 0, as OpenCL demands when no host pointer is given.
    device_ = ClMemory(
        cl().clCreateImage2D(param.clResource->context, CL_MEM_READ_WRITE, &format, width, rows, 0, nullptr, &code));
    if (code != CL_SUCCESS)
        return error.fail(ClAllocFailed, "Failed to clCreateBuffer(): %d", code);
    address_ = device_.get();
    return Ok;
}

ModuleStatus PlaneStorage::allocatePinned(const BufferManagerParam& param, uint32_t bytes, ErrorText& error)
{
    const bool hostWrites = param.pinnedMode == PinnedMode::HostWrites;
    // The access flags take the device's side: what the host writes, the device only reads.
    const cl_mem_flags flags = (hostWrites ? CL_MEM_READ_ONLY : CL_MEM_WRITE_ONLY) | CL_MEM_ALLOC_HOST_PTR;
    cl_int code = createClBuffer(device_, param.clResource->context, flags, bytes);
    if (code != CL_SUCCESS)
        return error.fail(ClAllocFailed, "Failed to clCreateBuffer() for pinned memory: %d", code);

    // The blocking map makes the pointer usable as soon as the call returns.
    void* mapping =
        cl().clEnqueueMapBuffer(param.clResource->queue, device_.get(), CL_TRUE,
                                hostWrites ? CL_MAP_WRITE : CL_MAP_READ, 0, bytes, 0, nullptr, nullptr, &code);
    if (code != CL_SUCCESS) {
        // `mappingQueue_` is still null here, so a later release will not try to unmap.
        device_.release();
        return error.fail(ClAllocFailed, "Failed to clEnqueueMapBuffer() for pinned memory: %d", code);
    }
    address_ = mapping;
    mappingQueue_ = param.clResource->queue;
    return Ok;
}

ModuleStatus PlaneStorage::release(ErrorText& error)
{
    if (mappingQueue_)
        return releasePinned(error);
    address_ = nullptr;
    host_.reset();
    const cl_int code = device_.release();
    return code == CL_SUCCESS ? Ok : error.fail(ClError, "Failed to clReleaseMemObject(): %d", code);
}

ModuleStatus PlaneStorage::releasePinned(ErrorText& error)
{
    const cl_command_queue queue = std::exchange(mappingQueue_, nullptr);
    const cl_int unmapped =
        cl().clEnqueueUnmapMemObject(queue, device_.get(), std::exchange(address_, nullptr), 0, nullptr, nullptr);
    // The unmap is only queued, so this waits for it, and for whatever else the queue holds.
    const cl_int finished = cl().clFinish(queue);
    // Released before any code is checked, so a failed unmap does not keep the memory object. The
    // earliest failure is then reported.
    const cl_int released = device_.release();
    if (unmapped != CL_SUCCESS)
        return error.fail(ClError, "Failed to clEnqueueUnmapMemObject() for pinned memory: %d", unmapped);
    if (finished != CL_SUCCESS)
        return error.fail(ClError, "Failed to clFinish() for unmapping pinned memory: %d", finished);
    if (released != CL_SUCCESS)
        return error.fail(ClError, "Failed to clReleaseMemObject() for pinned memory: %d", released);
    return Ok;
}

} // namespace talvo_plexa
