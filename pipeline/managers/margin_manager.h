#pragma once

#include "pipeline/managers/margined_base.h"

namespace talvo_plexa {

/// A ring whose consumer may read the margin rows above and below each stripe: its neighbours' rows, or zeros beyond
/// the frame. Each plane is laid out as
///
///     top margin | slot 0 | ... | slot N-1 | bottom margin
///
/// so neighbours are simply adjacent, except at the ring's two ends, where the margins repeat the other end.
/// Every stripe but a frame's last must fill its slot.
class MarginBufferManager final : public MarginedManagerBase {
public:
    ModuleStatus getRequiredMemory(const BufferManagerParam* param, MemorySize* out) override;
    ModuleStatus initialize(const BufferManagerParam* param) override;
    ModuleStatus reset(const UserBuffers* userBuffers) override;
    uint32_t getNumDstAvailable() const override { return countFree(span_); }
    ModuleStatus commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer) override;
    uint32_t getNumSrcAvailable() const override { return countFilled(span_ + 1); }
    ModuleStatus getSrcBuffer(cl_command_queue queue, IVideoBuffer** out) override;
    ModuleStatus releaseSrcBuffer(cl_command_queue queue, IVideoBuffer* buffer) override;

private:
    uint32_t ringEnd(uint32_t plane) const { return planes_.view().getPlaneSize(plane) - marginBytes_[plane]; }
    ModuleStatus refreshAbove(uint32_t plane);
    ModuleStatus refreshBelow(uint32_t plane);

    uint32_t span_ = 1; ///< How many stripes a margin reaches into, on each side.
    bool atFrameTop_ = true;
};

} // namespace talvo_plexa
