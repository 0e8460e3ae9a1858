/*
 * Passes stripes from one stage to the next through a fixed set of reused buffers. A buffer leaves
 * the front of the free list through getDstBuffer, moves on with commitDstBuffer, is read through
 * getSrcBuffer and returns with releaseSrcBuffer. Commit and release accept the front buffer
 * alone, so stripes keep their order. committedBytes_ gives a stripe its place in the frame, and
 * reset takes it back to zero.
 */
#include "pipeline/managers/ring_manager.h"

namespace talvo_plexa {

using enum ModuleStatus;

ModuleStatus BufferManager::getRequiredMemory(const BufferManagerParam* param, MemorySize* out)
{
    if (!param || !out)
        return error_.fail(InvalidParameter, "Invalid parameter");
    const PerPlane<PlaneDesc>& plane = param->desc.plane;
    // Windows borrow the producer's stripes, so they add no copies to the count.
    const uint32_t copies = param->managerType == BufferManagerType::View ? 0 : param->numBuffers;
    return countMemory(*param, {plane[0].size, plane[1].size, plane[2].size}, copies, *out);
}

ModuleStatus BufferManager::initialize(const BufferManagerParam* param)
{
    if (!param)
        return refuse(362);
    const bool windows = param->managerType == BufferManagerType::View;
    if (param->managerType != BufferManagerType::Fixed && !(windows && param->desc.bufferType == BufferType::Host))
        return refuse(367);
    if (param->marginRows != PerPlane<uint32_t>{})
        return refuse(372);
    if (param->pinnedMode != PinnedMode::None && param->desc.bufferType != BufferType::Host)
        return refuse(377);
    // The sum is taken in 64 bits, as two large counts could wrap in 32 and pass. A reader that
    // needs 1 filled buffer and holds 2 more asks for at least 3.
    if (param->numBuffers < uint64_t{param->minSrcBuffers} + param->reservedDstBuffers)
        return refuse(382);

    uninitialize();
    buffers_.resize(param->numBuffers);
    // PlaneStorage can be neither copied nor moved, which rules out resize, so a vector built at
    // its full size replaces the old one.
    storage_ = std::vector<PerPlane<PlaneStorage>>(param->numBuffers);
    for (uint32_t i = 0; i < param->numBuffers; ++i) {
        buffers_[i].desc = param->desc;
        buffers_[i].stripeLocal = true;
        buffers_[i].lendsRows = windows;
        for (uint32_t p = 0; p < kMaxPlanes && !windows; ++p) {
            TALVO_PLEXA_TRY(storage_[i][p].allocate(*param, param->desc.plane[p].size, error_));
            buffers_[i].planes[p].address = storage_[i][p].address();
        }
    }
    adopt(*param, buffers_);
    return reset(nullptr);
}

ModuleStatus BufferManager::reset(const UserBuffers* userBuffers)
{
    if (userBuffers)
        return refuse(431);
    committedBytes_ = {};
    return drain();
}

ModuleStatus BufferManager::getDstBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (getNumDstAvailable() == 0)
        return Ok;
    IVideoBuffer& buffer = free_.front();
    buffer.setEndOfFrame(false);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        buffer.setDataSize(p, 0);
        // The stripe starts where the earlier ones ended: after two commits of 4096 bytes the
        // third gets offset 8192.
        buffer.setDataOffset(p, committedBytes_[p]);
    }
    TALVO_PLEXA_TRY(waitForEvent(queue, buffer));
    *out = &buffer;
    return Ok;
}

ModuleStatus BufferManager::commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer)
{
    if (!free_.startsWith(buffer))
        return refuse(573);
    // An empty buffer stays at the front of the free list, and the next getDstBuffer hands it out
    // again.
    if (buffer->getDataSize(0) == 0)
        return Ok;
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        committedBytes_[p] += buffer->getDataSize(p);
    TALVO_PLEXA_TRY(mark(queue, *buffer, 545));
    passToConsumer();
    return Ok;
}

ModuleStatus BufferManager::getSrcBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (getNumSrcAvailable() == 0)
        return Ok;
    TALVO_PLEXA_TRY(waitForEvent(queue, filled_.front()));
    *out = &filled_.front();
    return Ok;
}

ModuleStatus BufferManager::releaseSrcBuffer(cl_command_queue queue, IVideoBuffer* buffer)
{
    if (!filled_.startsWith(buffer))
        return refuse(715);
    TALVO_PLEXA_TRY(markFreedBuffer(queue, param_.reservedDstBuffers, 679, 688));
    return passToProducer();
}

ModuleStatus BufferManager::uninitialize()
{
    dropBuffers();
    ModuleStatus status = Ok;
    for (PerPlane<PlaneStorage>& planes : storage_) {
        // A failed release does not stop the loop: the other planes are still released, and the
        // first failure is returned.
        for (PlaneStorage& plane : planes)
            keepFirstFailure(status, plane.release(error_));
    }
    storage_.clear();
    buffers_.clear();
    return status;
}

} // namespace talvo_plexa
