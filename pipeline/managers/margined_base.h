#pragma once

#include "pipeline/managers/manager_base.h"
#include "pipeline/managers/margin_planes.h"

#include <vector>

namespace talvo_plexa {

/// What the two managers with margins share: stripes are written one after another into one allocation per plane,
/// between a top and a bottom margin, and the buffers are views of it.
class MarginedManagerBase : public BufferManagerBase {
public:
    ~MarginedManagerBase() override { uninitialize(); }

    ModuleStatus getDstBuffer(cl_command_queue queue, IVideoBuffer** out) override;
    ModuleStatus uninitialize() final;

protected:
    MarginedManagerBase() : BufferManagerBase(ModuleStatus::InvalidState) {}

    ModuleStatus allocate(const BufferManagerParam& param, const PerPlane<uint64_t>& planeBytes, uint32_t viewCount);
    ModuleStatus startFrame();
    /// Moves the write positions past a committed stripe.
    void advance(const IVideoBuffer& stripe);
    /// Margins are refreshed on the main queue, so a consumer's commands follow them only in that queue.
    bool followsMarginWork(cl_command_queue queue) const;

    MarginPlanes planes_;
    PerPlane<uint32_t> marginBytes_{};
    PerPlane<uint32_t> writePosition_{};
    PerPlane<uint32_t> committedBytes_{};

private:
    std::vector<MarginVideoBuffer> views_;
};

} // namespace talvo_plexa
