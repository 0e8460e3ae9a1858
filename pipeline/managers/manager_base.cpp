/*
 * Passes buffers round between a free and a filled queue: a commit moves the head of the first to
 * the second, and a release moves it back. OpenCL events stored on the buffers order the two
 * sides, as one side marks a buffer and the other waits for that event and drops it. The
 * end-of-frame flag lifts the demand for further filled stripes. The queues refer to buffers that
 * live elsewhere, so they must be emptied before those buffers go.
 */
#include "pipeline/managers/manager_base.h"

#include "pipeline/managers/plane_storage.h"

#include <algorithm>
#include <utility>

namespace talvo_plexa {

using enum ModuleStatus;

namespace {

// Empties the stored handle before releasing it, so a failed release is not tried again on the
// same event.
cl_int takeAndReleaseEvent(IVideoBuffer& buffer)
{
    const cl_event event = std::exchange(*buffer.getEventPtr(), nullptr);
    return event ? cl().clReleaseEvent(event) : CL_SUCCESS;
}

} // namespace

ModuleStatus BufferManagerBase::getSrcBufferSized(cl_command_queue queue, IVideoBuffer** out,
                                                  const uint32_t sizes[kMaxPlanes])
{
    if (std::any_of(sizes, sizes + kMaxPlanes, [](uint32_t size) { return size != 0; }))
        return error_.fail(misuse_, "Variable source data size is not supported");
    return getSrcBuffer(queue, out);
}

ModuleStatus BufferManagerBase::countMemory(const BufferManagerParam& param, const PerPlane<uint64_t>& planeBytes,
                                            uint32_t copies, MemorySize& out)
{
    const BufferType type = param.desc.bufferType;
    out = {};
    for (const uint64_t bytes : planeBytes) {
        if (bytes > UINT32_MAX)
            return error_.fail(InvalidParameter, "Buffer size too large");
        // A plane without bytes gets no image and is exempt. The 32-bit check must come first,
        // because getImageExtent caps larger sizes and would hide them.
        if (const ImageExtent image = getImageExtent(param, bytes);
            type == BufferType::ClImage && bytes != 0 && !param.largestImage.admits(image.width, image.rows))
            return error_.fail(InvalidParameter, "An OpenCL image of %u x %u is larger than the device's %zu x %zu",
                               image.width, image.rows, param.largestImage.width, param.largestImage.height);
        (isOpenCL(type) || type == BufferType::MetalBuffer ? out.deviceBytes : out.hostBytes) += bytes * copies;
    }
    return Ok;
}

void BufferManagerBase::dropBuffers()
{
    // Must precede the clearing, since the events are reached through the queues.
    releaseAllEvents();
    free_.clear();
    filled_.clear();
    frameComplete_ = false;
}

uint32_t BufferManagerBase::countFree(uint32_t reserved) const
{
    return free_.size() > reserved ? free_.size() - reserved : 0;
}

uint32_t BufferManagerBase::countFilled(uint32_t needed) const
{
    // With `needed` at 2, one filled stripe counts as 0 and two count as 1; once the frame is
    // complete, a single one counts as 1.
    const uint32_t waiting = frameComplete_ || needed == 0 ? 0 : needed - 1;
    return filled_.size() > waiting ? filled_.size() - waiting : 0;
}

ModuleStatus BufferManagerBase::waitForEvent(cl_command_queue queue, IVideoBuffer& buffer)
{
    const cl_event* event = buffer.getEventPtr();
    if (!*event)
        return Ok;
    // With a queue and OpenCL memory only the queue waits; otherwise the calling thread blocks.
    const bool onDevice = queue && isOpenCL(buffer.getBufferType());
    const cl_int code = onDevice ? cl().clEnqueueWaitForEvents(queue, 1, event) : cl().clWaitForEvents(1, event);
    // Released even if the wait failed, so no stale event stays on the buffer. OpenCL keeps the
    // event alive for a wait already queued.
    const ModuleStatus released = releaseEvent(buffer);
    if (code != CL_SUCCESS)
        return error_.fail(ClError, "Failed to %s() : %d", onDevice ? "clEnqueueWaitForEvents" : "clWaitForEvents",
                           code);
    return released;
}

ModuleStatus BufferManagerBase::releaseEvent(IVideoBuffer& buffer)
{
    const cl_int code = takeAndReleaseEvent(buffer);
    return code == CL_SUCCESS ? Ok : error_.fail(ClError, "Failed to clReleaseEvent(): %d", code);
}

ModuleStatus BufferManagerBase::releaseAllEvents()
{
    cl_int codes = CL_SUCCESS;
    for (const BufferQueue* queue : {&free_, &filled_}) {
        for (uint32_t i = 0; i < queue->size(); ++i)
            codes |= takeAndReleaseEvent((*queue)[i]);
    }
    return codes == CL_SUCCESS ? Ok : error_.fail(ClError, "Failed to clReleaseEvent(): %d", codes);
}

ModuleStatus BufferManagerBase::mark(cl_command_queue queue, IVideoBuffer& buffer, int lineIfMarked)
{
    if (!queue)
        return Ok;
    // A new marker would overwrite the stored handle and leak its event.
    if (*buffer.getEventPtr())
        return error_.internalError(lineIfMarked);
    if (const cl_int code = cl().clEnqueueMarker(queue, buffer.getEventPtr()))
        return error_.fail(ClError, "Failed to clEnqueueMarker() : %d", code);
    // Another queue may wait only for what has been submitted.
    if (const cl_int code = cl().clFlush(queue))
        return error_.fail(InvalidState, "Failed to clFlush() : %d", code);
    return Ok;
}

ModuleStatus BufferManagerBase::markFreedBuffer(cl_command_queue queue, uint32_t reserved, int lineIfNoneFree,
                                                int lineIfMarked)
{
    // Runs before passToProducer, while the stripe being released still heads the filled queue. A
    // frame's last stripe needs no mark, because that call then drops the events.
    if (!queue || filled_.front().isEndOfFrame())
        return Ok;
    if (free_.size() < reserved)
        return error_.internalError(lineIfNoneFree);
    // Picks the buffer that the coming release makes available. With 3 free and 1 reserved,
    // indexes 0 and 1 are available; a fourth free buffer adds index 2, which is 3 - 1.
    return mark(queue, reserved == 0 ? filled_.front() : free_[free_.size() - reserved], lineIfMarked);
}

void BufferManagerBase::passToConsumer()
{
    frameComplete_ |= free_.front().isEndOfFrame();
    filled_.push(free_.pop());
}

ModuleStatus BufferManagerBase::passToProducer()
{
    IVideoBuffer& buffer = filled_.pop();
    free_.push(buffer);
    if (!buffer.isEndOfFrame())
        return Ok;
    frameComplete_ = false;
    return releaseAllEvents();
}

ModuleStatus BufferManagerBase::drain()
{
    frameComplete_ = false;
    while (!filled_.empty()) {
        IVideoBuffer& buffer = filled_.pop();
        // How the command ended was the old frame's concern; only that it has ended matters to the new one.
        if (*buffer.getEventPtr())
            cl().clWaitForEvents(1, buffer.getEventPtr());
        free_.push(buffer);
    }
    return releaseAllEvents();
}

} // namespace talvo_plexa
