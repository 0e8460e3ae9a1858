#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

/// The skeleton of the resizing and finishing modules that have a host and an OpenCL back end, chosen by where their
/// input lives. A filter adds `getOutputInfo`, and a `process` that checks its buffers, declares the destination
/// stripe and calls `dispatch`.
class FilterModule : public ModuleBase {
public:
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    /// Arms a frame, and refuses any change of parameters.
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus uninitialize() override;

protected:
    /// Checks the parameters and keeps what the back ends need of them.
    virtual ModuleStatus configure(const CommonParam& common, const void* moduleParam) = 0;

    // The OpenCL steps return an OpenCL code, the host steps a status or true for success. None leaves a text.
    virtual cl_int initializeCl(const ClResource& resource) = 0;
    virtual cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) = 0;
    virtual cl_int releaseCl() = 0;
    virtual ModuleStatus initializeCpu() = 0;
    virtual bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) = 0;
    virtual bool releaseCpu() = 0;

    /// What `initializeCpu` answers when all that can fail is the start of its threads.
    static ModuleStatus startStatus(bool started) { return started ? ModuleStatus::Ok : ModuleStatus::InvalidState; }

    /// What a filter that reads three equal planes demands of a call to `process`. Leaves no text.
    ModuleStatus checkPlanarStripe(const IVideoBuffer* src, const IVideoBuffer* dst, VideoFormat dstFormat,
                                   BufferType dstType) const;

    /// Filters one stripe, and returns to idle when `dst` ends the frame. An empty `dst` runs nothing.
    ModuleStatus dispatch(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst);

    BufferType inputType() const { return inputType_; }
    VideoFormat inputFormat() const { return inputFormat_; }

private:
    BufferType inputType_ = BufferType::Host;
    VideoFormat inputFormat_ = VideoFormat::None;
};

} // namespace talvo_plexa
