#pragma once

#include "debayer/debayer_param.h"
#include "pipeline/cpu_features.h"
#include "pipeline/module.h"

namespace talvo_plexa {

class CpuDebayerEngine;

/// Demosaics host stripes into planar float RGB. Every method looks at rows below the one that it writes, so a stripe
/// is written when the next one arrives. Takes a `DebayerModuleParam`, and reports failures without a text.
class CpuDebayer final : public ModuleBase {
public:
    CpuDebayer();
    ~CpuDebayer() override;

    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;

    /// The form of the cores that an initialised module runs.
    InstructionSet instructionSet() const;

private:
    std::unique_ptr<CpuDebayerEngine> engine_;
    uint32_t width_ = 0;
    uint32_t rowsPerGreenRow_ = 1; ///< Image rows; `frameRows_` and `rowsFed_` count those too.
    uint32_t frameRows_ = 0;
    uint32_t rowsFed_ = 0;
    uint32_t outputRow_ = 0; ///< The first row of the next output stripe.
};

ModulePtr createCpuDebayer();

} // namespace talvo_plexa
