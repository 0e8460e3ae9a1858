#pragma once

#include "pipeline/managers/margined_base.h"

namespace talvo_plexa {

/// Collects a frame's stripes, and hands its consumer the whole frame at once, between margins of zeros.
class FullFrameBufferManager final : public MarginedManagerBase {
public:
    ModuleStatus getRequiredMemory(const BufferManagerParam* param, MemorySize* out) override;
    ModuleStatus initialize(const BufferManagerParam* param) override;
    ModuleStatus reset(const UserBuffers* userBuffers) override;
    uint32_t getNumDstAvailable() const override { return free_.size(); }
    /// Once the frame is whole, no more stripes are handed out.
    ModuleStatus getDstBuffer(cl_command_queue queue, IVideoBuffer** out) override;
    ModuleStatus commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer) override;
    uint32_t getNumSrcAvailable() const override { return filled_.size(); }
    ModuleStatus getSrcBuffer(cl_command_queue queue, IVideoBuffer** out) override;
    ModuleStatus releaseSrcBuffer(cl_command_queue queue, IVideoBuffer* buffer) override;

private:
    PerPlane<uint32_t> frameBytes_{}; ///< The frame's own bytes, without the margins.
};

} // namespace talvo_plexa
