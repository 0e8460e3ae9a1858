#pragma once

#include "pipeline/managers/manager_base.h"

#include <vector>

namespace talvo_plexa {

/// Presents the caller's planes as a sequence of stripe windows, so that the ends of a chain work in place.
class UserBufferManager final : public BufferManagerBase {
public:
    UserBufferManager() : BufferManagerBase(ModuleStatus::InvalidParameter) {}
    ~UserBufferManager() override { uninitialize(); }

    ModuleStatus getRequiredMemory(const BufferManagerParam* param, MemorySize* out) override;
    ModuleStatus initialize(const BufferManagerParam* param) override;
    ModuleStatus reset(const UserBuffers* userBuffers) override;
    uint32_t getNumDstAvailable() const override { return countFree(param_.reservedDstBuffers); }
    ModuleStatus getDstBuffer(cl_command_queue queue, IVideoBuffer** out) override;
    ModuleStatus commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer) override;
    uint32_t getNumSrcAvailable() const override { return countFilled(param_.minSrcBuffers); }
    ModuleStatus getSrcBuffer(cl_command_queue queue, IVideoBuffer** out) override;
    ModuleStatus releaseSrcBuffer(cl_command_queue queue, IVideoBuffer* buffer) override;
    ModuleStatus uninitialize() override;

private:
    /// Lays `window` over the next stripe of the caller's planes; false when they are used up.
    bool placeWindow(FixedVideoBuffer& window) const;
    ModuleStatus handOut(cl_command_queue queue, IVideoBuffer& window, IVideoBuffer** out);

    std::vector<FixedVideoBuffer> windows_;
    UserBuffers caller_;
    PerPlane<uint32_t> consumedBytes_{};
};

} // namespace talvo_plexa
