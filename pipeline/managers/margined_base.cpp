/*
 * Places successive stripes in one allocation per plane by handing out views whose offsets are set
 * when the producer takes them. Allocation builds planes, views and queues, then calls the derived
 * reset to open the first frame. Commits move the write position on, and teardown undoes the setup
 * in reverse order.
 */
#include "pipeline/managers/margined_base.h"

namespace talvo_plexa {

using enum ModuleStatus;

ModuleStatus MarginedManagerBase::allocate(const BufferManagerParam& param, const PerPlane<uint64_t>& planeBytes,
                                           uint32_t viewCount)
{
    uninitialize();
    TALVO_PLEXA_TRY(planes_.allocate(param, planeBytes, error_));
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        marginBytes_[p] = static_cast<uint32_t>(getMarginBytes(param, p));
    // The queues refer to these elements, so the vector must not be resized while they are queued.
    views_.assign(viewCount, planes_.view());
    adopt(param, views_);
    return reset(nullptr);
}

ModuleStatus MarginedManagerBase::startFrame()
{
    writePosition_ = marginBytes_;
    committedBytes_ = {};
    return drain();
}

ModuleStatus MarginedManagerBase::getDstBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (getNumDstAvailable() == 0)
        return Ok;
    auto& view = static_cast<MarginVideoBuffer&>(free_.front());
    view.endOfFrame = false;
    // This offset locates the stripe in the allocation, the data offset below in the frame; in a
    // ring they diverge after a wrap.
    view.storageOffset = writePosition_;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        view.setDataSize(p, 0);
        view.setDataOffset(p, committedBytes_[p]);
    }
    TALVO_PLEXA_TRY(waitForEvent(queue, view));
    *out = &view;
    return Ok;
}

void MarginedManagerBase::advance(const IVideoBuffer& stripe)
{
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        writePosition_[p] += stripe.getDataSize(p);
        committedBytes_[p] += stripe.getDataSize(p);
    }
}

bool MarginedManagerBase::followsMarginWork(cl_command_queue queue) const
{
    if (!queue && param_.desc.bufferType == BufferType::Host)
        return true;
    return param_.clResource && queue == param_.clResource->queue;
}

ModuleStatus MarginedManagerBase::uninitialize()
{
    dropBuffers();
    views_.clear();
    return planes_.release(error_);
}

} // namespace talvo_plexa
