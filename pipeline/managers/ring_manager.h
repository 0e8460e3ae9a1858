#pragma once

#include "pipeline/managers/manager_base.h"
#include "pipeline/managers/plane_storage.h"

#include <vector>

namespace talvo_plexa {

/// A ring of stripe buffers, each with memory of its own or, as `BufferManagerType::View`, windows that the producer
/// points at the stripes that it holds.
class BufferManager final : public BufferManagerBase {
public:
    BufferManager() : BufferManagerBase(ModuleStatus::InvalidParameter) {}
    ~BufferManager() override { uninitialize(); }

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
    std::vector<FixedVideoBuffer> buffers_;
    std::vector<PerPlane<PlaneStorage>> storage_;
    PerPlane<uint32_t> committedBytes_{};
};

} // namespace talvo_plexa
