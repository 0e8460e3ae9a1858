/*
 * Declares the sharpening module, which holds one engine for OpenCL and one for the host and
 * forwards the base class's hooks to them. Both work from one stored parameter block, so a new
 * ratio reaches whichever is in use.
 */
#pragma once

#include "finishing/sharpness.h"
#include "finishing/sharpness_cl.h"
#include "finishing/sharpness_cpu.h"
#include "pipeline/filter_module.h"

namespace talvo_plexa {

/// The module that `createSharpness` makes.
class Sharpness final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;

    // Its vectorWidth reads the process that initializeCpu creates, so it must not be called
    // before that or after releaseCpu.
    const SharpnessCpu& hostEngine() const { return cpu_; }

private:
    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override;
    cl_int initializeCl(const ClResource& resource) override { return cl_.initialize(resource); }
    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override;
    cl_int releaseCl() override { return cl_.uninitialize(); }
    ModuleStatus initializeCpu() override;
    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override;
    bool releaseCpu() override;

    SharpnessParam param_;
    VideoBufferDesc input_;
    SharpnessCl cl_;
    SharpnessCpu cpu_;
};

} // namespace talvo_plexa
