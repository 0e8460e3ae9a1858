/*
 * Gathers the stripes of one frame one behind the other in a single allocation per plane and
 * offers them downstream as one buffer. A single view goes round: the producer takes it
 * repeatedly, a commit moves the write position on, and the end-of-frame stripe sends the view,
 * widened to the frame, to the filled queue. The consumer's get waits for its event and zeroes the
 * margins. A release returns the view but leaves the write positions at the old frame's end, so a
 * reset must come before the next frame.
 */
#include "pipeline/managers/full_frame_manager.h"

namespace talvo_plexa {

using enum ModuleStatus;

namespace {

PerPlane<uint64_t> frameBytes(const BufferManagerParam& param)
{
    PerPlane<uint64_t> bytes{};
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const PlaneDesc& plane = param.desc.plane[p];
        // Summed in 64 bits, so a huge margin cannot wrap to a small size. A height of 1080 with 8
        // margin rows gives 1096 rows.
        bytes[p] = getPlaneBytes(param.desc.format, plane.width, plane.height + 2 * uint64_t{param.marginRows[p]}, p);
    }
    return bytes;
}

} // namespace

ModuleStatus FullFrameBufferManager::getRequiredMemory(const BufferManagerParam* param, MemorySize* out)
{
    if (!param || !out)
        return refuse(74);
    return countMemory(*param, frameBytes(*param), 1, *out);
}

ModuleStatus FullFrameBufferManager::initialize(const BufferManagerParam* param)
{
    if (!param)
        return refuse(386);
    if (param->managerType != BufferManagerType::FullFrame)
        return refuse(391);
    if (param->pinnedMode != PinnedMode::None && param->desc.bufferType != BufferType::Host)
        return refuse(396);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const PlaneDesc& plane = param->desc.plane[p];
        frameBytes_[p] = static_cast<uint32_t>(getPlaneBytes(param->desc.format, plane.width, plane.height, p));
    }
    return allocate(*param, frameBytes(*param), 1);
}

ModuleStatus FullFrameBufferManager::getDstBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (getNumDstAvailable() == 0)
        return Ok;
    if (committedBytes_[0] >= frameBytes_[0])
        return error_.fail(InvalidState, "No stripe fits past the end of the frame");
    return MarginedManagerBase::getDstBuffer(queue, out);
}

ModuleStatus FullFrameBufferManager::reset(const UserBuffers* userBuffers)
{
    return userBuffers ? refuse(102) : startFrame();
}

ModuleStatus FullFrameBufferManager::commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer)
{
    if (!free_.startsWith(buffer))
        return refuse(614);
    if (buffer->getDataSize(0) == 0)
        return Ok;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // Subtracting avoids an overflowing sum: with 1000 of 1080 bytes committed, a stripe of
        // 100 is refused. The planes are checked before any position moves.
        if (buffer->getDataSize(p) > frameBytes_[p] - committedBytes_[p])
            return error_.fail(InvalidState, "Stripe of %u bytes ends past the frame", buffer->getDataSize(p));
    }
    // Must read the stripe's sizes before the frame's totals overwrite them below.
    advance(*buffer);
    // An earlier stripe gets no event; the marker set at the frame's end covers what the same
    // queue was given before.
    if (!buffer->isEndOfFrame())
        return Ok;

    auto& frame = static_cast<MarginVideoBuffer&>(*buffer);
    frame.storageOffset = marginBytes_;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        frame.setDataSize(p, committedBytes_[p]);
        frame.setDataOffset(p, 0);
    }
    TALVO_PLEXA_TRY(mark(queue, frame, 585));
    passToConsumer();
    return Ok;
}

ModuleStatus FullFrameBufferManager::getSrcBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (filled_.empty())
        return Ok;
    TALVO_PLEXA_TRY(waitForEvent(queue, filled_.front()));
    if (!followsMarginWork(queue))
        return error_.internalError(815);

    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const uint32_t margin = marginBytes_[p];
        // The lower margin starts where the data ends, so a frame shorter than declared still has
        // zeros directly below it.
        if (planes_.clear(p, 0, margin, error_) != Ok || planes_.clear(p, writePosition_[p], margin, error_) != Ok)
            return InvalidState;
    }
    *out = &filled_.front();
    return Ok;
}

ModuleStatus FullFrameBufferManager::releaseSrcBuffer(cl_command_queue, IVideoBuffer* buffer)
{
    return filled_.startsWith(buffer) ? passToProducer() : refuse(852);
}

} // namespace talvo_plexa
