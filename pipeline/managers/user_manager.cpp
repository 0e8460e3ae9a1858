/*
 * Cuts the caller's planes into stripe windows, so that stages read and write them in place and no
 * pixel memory is allocated here. reset takes the planes for one frame; getDstBuffer then lays the
 * front free window over the next stripe, and commitDstBuffer moves consumedBytes_ past what was
 * written. getSrcBuffer hands that window to the reader, and releaseSrcBuffer gives it back for a
 * later stripe.
 */
#include "pipeline/managers/user_manager.h"

#include "pipeline/aligned_buffer.h"

namespace talvo_plexa {

using enum ModuleStatus;

constexpr size_t kHostPlaneAlignment = 16;

ModuleStatus UserBufferManager::getRequiredMemory(const BufferManagerParam* param, MemorySize* out)
{
    if (!param || !out)
        return refuse(148);
    *out = {};
    return Ok;
}

ModuleStatus UserBufferManager::initialize(const BufferManagerParam* param)
{
    if (!param)
        return refuse(167);
    if (param->managerType != BufferManagerType::User)
        return refuse(172);
    if (param->marginRows != PerPlane<uint32_t>{})
        return refuse(177);
    if (param->pinnedMode != PinnedMode::None)
        return refuse(182);

    uninitialize();
    windows_.resize(param->numBuffers);
    for (FixedVideoBuffer& window : windows_)
        window.desc = param->desc;
    adopt(*param, windows_);
    return reset(nullptr);
}

ModuleStatus UserBufferManager::reset(const UserBuffers* userBuffers)
{
    // With null, no planes are attached, and a getDstBuffer that finds a free window then fails
    // with InvalidState.
    caller_ = {};
    consumedBytes_ = {};
    const VideoBufferDesc& desc = param_.desc;
    const bool needsAlignment = desc.bufferType == BufferType::Host && desc.format != VideoFormat::Bitstream;
    for (uint32_t p = 0; userBuffers && p < getPlaneCount(desc.format); ++p) {
        if (needsAlignment && !isAligned(userBuffers->plane[p], kHostPlaneAlignment)) {
            // Earlier planes may already be stored, and a refused frame must not leave them
            // attached.
            caller_ = {};
            return error_.fail(InvalidParameter, "Buffer address must be aligned 16 Byte boundary");
        }
        caller_.plane[p] = userBuffers->plane[p];
        // A null plane counts as empty, whatever size comes with it.
        caller_.planeSize[p] = userBuffers->plane[p] ? userBuffers->planeSize[p] : 0;
    }
    return drain();
}

bool UserBufferManager::placeWindow(FixedVideoBuffer& window) const
{
    bool hasBytes = false;
    window.endOfFrame = true;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const uint32_t planeBytes = caller_.planeSize[p];
        // A 10000-byte plane with a capacity of 4096 yields windows of 4096, 4096 and 1808 bytes.
        // The minimum stops the subtraction from wrapping when more was committed than the plane
        // holds.
        const uint32_t rest = planeBytes - std::min(consumedBytes_[p], planeBytes);
        const uint32_t capacity = param_.desc.plane[p].size;
        window.desc.plane[p].size = planeBytes;
        window.planes[p] = {caller_.plane[p], std::min(rest, capacity), consumedBytes_[p]};
        // The frame ends only when every plane's rest fits into this window; an unused plane has a
        // rest of 0 and never delays it.
        window.endOfFrame &= rest <= capacity;
        hasBytes |= window.planes[p].dataSize != 0;
    }
    return hasBytes;
}

ModuleStatus UserBufferManager::handOut(cl_command_queue queue, IVideoBuffer& window, IVideoBuffer** out)
{
    // Windows never overlap, so only the frame as a whole has to be waited for, and its last event covers that.
    TALVO_PLEXA_TRY(window.isEndOfFrame() ? waitForEvent(queue, window) : releaseEvent(window));
    *out = &window;
    return Ok;
}

ModuleStatus UserBufferManager::getDstBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (getNumDstAvailable() == 0)
        return Ok;
    auto& window = static_cast<FixedVideoBuffer&>(free_.front());
    if (!placeWindow(window))
        return error_.invalidParameter(InvalidState, 116);
    return handOut(queue, window, out);
}

ModuleStatus UserBufferManager::commitDstBuffer(cl_command_queue, IVideoBuffer* buffer)
{
    if (!free_.startsWith(buffer))
        return refuse(353);
    // The window stays free and consumedBytes_ stands still, so the next getDstBuffer offers the
    // same stripe.
    if (buffer->getDataSize(0) == 0)
        return Ok;
    // Counts what was written, not what was offered: after 4000 bytes in a 4096-byte window, the
    // next one begins at 4000.
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        consumedBytes_[p] += buffer->getDataSize(p);
    passToConsumer();
    return Ok;
}

ModuleStatus UserBufferManager::getSrcBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    return getNumSrcAvailable() == 0 ? Ok : handOut(queue, filled_.front(), out);
}

ModuleStatus UserBufferManager::releaseSrcBuffer(cl_command_queue, IVideoBuffer* buffer)
{
    return filled_.startsWith(buffer) ? passToProducer() : refuse(452);
}

ModuleStatus UserBufferManager::uninitialize()
{
    dropBuffers();
    windows_.clear();
    return Ok;
}

} // namespace talvo_plexa
