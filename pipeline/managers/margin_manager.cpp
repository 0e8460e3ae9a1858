/*
 * Runs a ring of equal slots in which a stripe's neighbours can be read directly above and below
 * it. Commits fill the slots in order and wrap at the end; a stripe is offered once `span_` more
 * are filled or the frame has ended. Before handing it out, the manager waits for the lowest
 * stripe in reach and repairs the margins at the ring's ends and the frame's edges. Released
 * stripes stay reserved while later ones may still read them. A reset must open each frame,
 * because only it rewinds the positions and marks the frame's top.
 */
#include "pipeline/managers/margin_manager.h"

namespace talvo_plexa {

using enum ModuleStatus;

namespace {

struct RingLayout {
    uint32_t span = 1;
    uint32_t slots = 0;
    PerPlane<uint64_t> planeBytes{};
};

RingLayout layOutRing(const BufferManagerParam& param)
{
    uint64_t span = 1;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // A margin of 2500 bytes over stripes of 1000 spans 3 stripes. Planes with no stripe size
        // are skipped, which also avoids dividing by zero.
        if (const uint32_t stripeBytes = param.desc.plane[p].size)
            span = std::max(span, ceilDiv(getMarginBytes(param, p), stripeBytes));
    }
    // `numBuffers` allows for one stripe above and one below.
    const uint64_t slots = std::min<uint64_t>(param.numBuffers + 2 * (span - 1), INT32_MAX);

    // With 4 buffers and a span of 3 there are 4 + 2 * 2 = 8 slots. The cap on slots keeps the
    // products below within 64 bits, so an oversized ring is refused for its size instead of
    // wrapping.
    RingLayout layout{static_cast<uint32_t>(span), static_cast<uint32_t>(slots)};
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        layout.planeBytes[p] = slots * param.desc.plane[p].size + 2 * getMarginBytes(param, p);
    return layout;
}

} // namespace

ModuleStatus MarginBufferManager::getRequiredMemory(const BufferManagerParam* param, MemorySize* out)
{
    if (!param || !out)
        return refuse(77);
    return countMemory(*param, layOutRing(*param).planeBytes, 1, *out);
}

ModuleStatus MarginBufferManager::initialize(const BufferManagerParam* param)
{
    if (!param)
        return refuse(446);
    if (param->managerType != BufferManagerType::Margin)
        return refuse(451);
    if (param->marginRows == PerPlane<uint32_t>{})
        return refuse(456);
    if (param->pinnedMode != PinnedMode::None && param->desc.bufferType != BufferType::Host)
        return refuse(461);
    // These values describe one stripe kept above and one awaited below, hence at least three
    // buffers. Wider margins are served by `span_` and the extra slots, not by these parameters.
    if (param->minSrcBuffers != 2)
        return error_.invalidParameter(InvalidParameter, 466);
    if (param->reservedDstBuffers != 1)
        return error_.invalidParameter(InvalidParameter, 471);
    if (param->numBuffers < 3)
        return error_.invalidParameter(InvalidParameter, 476);

    const RingLayout layout = layOutRing(*param);
    span_ = layout.span;
    return allocate(*param, layout.planeBytes, layout.slots);
}

ModuleStatus MarginBufferManager::reset(const UserBuffers* userBuffers)
{
    if (userBuffers)
        return refuse(122);
    atFrameTop_ = true;
    return startFrame();
}

ModuleStatus MarginBufferManager::commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer)
{
    if (!free_.startsWith(buffer))
        return refuse(719);
    if (buffer->getDataSize(0) == 0)
        return Ok;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const uint32_t bytes = buffer->getDataSize(p);
        const uint32_t slotBytes = param_.desc.plane[p].size;
        // A gap inside the ring would part neighbouring rows and make the write position miss the
        // ring's end.
        if (buffer->isEndOfFrame() ? bytes > slotBytes : bytes != slotBytes)
            return error_.fail(InvalidState, "Stripe of %u bytes does not match its slot of %u", bytes, slotBytes);
    }

    advance(*buffer);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // With a margin of 200 and three slots of 1000, the positions run 200, 1200, 2200, and
        // 3200 wraps to 200.
        if (writePosition_[p] >= ringEnd(p))
            writePosition_[p] = marginBytes_[p];
    }
    TALVO_PLEXA_TRY(mark(queue, *buffer, 691));
    passToConsumer();
    return Ok;
}

ModuleStatus MarginBufferManager::getSrcBuffer(cl_command_queue queue, IVideoBuffer** out)
{
    *out = nullptr;
    if (getNumSrcAvailable() == 0)
        return Ok;

    // Stripes are written in order, so the event of the lowest one in reach covers those above it.
    IVideoBuffer& stripe = filled_.front();
    IVideoBuffer& lowest = filled_[std::min(span_, filled_.size() - 1)];
    // Its event is dropped without a wait, since a free buffer must carry none when it is marked
    // later.
    if (&lowest != &stripe)
        TALVO_PLEXA_TRY(releaseEvent(stripe));
    TALVO_PLEXA_TRY(waitForEvent(queue, lowest));
    if (!followsMarginWork(queue))
        return error_.internalError(1127);

    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        if (refreshAbove(p) != Ok || refreshBelow(p) != Ok)
            return InvalidState;
    }
    *out = &stripe;
    return Ok;
}

ModuleStatus MarginBufferManager::refreshAbove(uint32_t plane)
{
    const uint32_t margin = marginBytes_[plane];
    if (atFrameTop_)
        return planes_.clear(plane, 0, margin, error_);
    // Above the first slot lie the ring's last rows: with the ring's end at 3200 and a margin of
    // 200, bytes 3000 to 3199 go to 0. Later slots find their neighbours in place.
    if (filled_.front().getStorageOffset(plane) == margin)
        return planes_.copy(plane, ringEnd(plane) - margin, 0, margin, error_);
    return Ok;
}

ModuleStatus MarginBufferManager::refreshBelow(uint32_t plane)
{
    const uint32_t margin = marginBytes_[plane];
    uint32_t following = 0;
    for (uint32_t i = 1; i < filled_.size(); ++i)
        following += filled_[i].getDataSize(plane);
    following = std::min(following, margin);

    // What follows the stripe either lies behind it or has wrapped to the first slot; the frame's end leaves less.
    const IVideoBuffer& stripe = filled_.front();
    // A full stripe at 2200 with 200 following bytes gives 3400, so 200 bytes are copied from the
    // first slot to 3200. If nothing follows, the 200 bytes from 3200 are cleared instead.
    const uint32_t dataEnd = stripe.getStorageOffset(plane) + stripe.getDataSize(plane) + following;
    if (dataEnd > ringEnd(plane))
        TALVO_PLEXA_TRY(planes_.copy(plane, margin, ringEnd(plane), dataEnd - ringEnd(plane), error_));
    return planes_.clear(plane, dataEnd, margin - following, error_);
}

ModuleStatus MarginBufferManager::releaseSrcBuffer(cl_command_queue queue, IVideoBuffer* buffer)
{
    if (!filled_.startsWith(buffer))
        return refuse(1219);
    atFrameTop_ = false;
    // The next `span_` stripes may still read this one, so the event goes to the older stripe that
    // now falls out of reach.
    TALVO_PLEXA_TRY(markFreedBuffer(queue, span_, 1185, 1193));
    return passToProducer();
}

} // namespace talvo_plexa
