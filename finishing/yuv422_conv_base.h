#pragma once

#include "finishing/yuv422_conv.h"

namespace talvo_plexa {

/// All of the two 4:2:2 modules but their pixel work.
class Yuv422ConvBase : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) final;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) final;
    ModuleStatus setParam(const void* moduleParam) final;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) final;

protected:
    explicit Yuv422ConvBase(BufferType memory) : memory_(memory) {}

    /// Adds what is particular to one module to the description of its output.
    virtual void completeOutputInfo(const VideoBufferDesc& input, ModuleOutputInfo& info) const = 0;
    virtual ModuleStatus initializeBackEnd(const CommonParam& common, const Yuv422ConvParam& param) = 0;
    /// Converts a stripe of at least one row, which `dst` has been declared to hold.
    virtual ModuleStatus convert(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) = 0;

    ModuleStatus parameterError() { return fail(ModuleStatus::InvalidParameter, "parameter error."); }

private:
    const BufferType memory_;
};

} // namespace talvo_plexa
