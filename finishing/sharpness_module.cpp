/*
 * Ties the sharpening engines to the module interface. Configuration stores the parameters and the
 * input description, and each stripe then goes to the OpenCL or the host engine with the current
 * ratio. A call of setParam without a block decides by that ratio whether the module streams or is
 * bypassed; with a block it replaces the parameters.
 */
#include "finishing/sharpness_module.h"

#include "kernels/sharpness_rule.h"

namespace talvo_plexa {
namespace {

/// For the memory report: about the four work planes of a 64-row stripe, and each worker's two scratch rows.
uint64_t estimateHostBytes(uint32_t threads, uint32_t width)
{
    constexpr uint64_t kWorkRowPairs = 160;
    constexpr uint64_t kMarginColumns = 16;
    // With 4 threads and 1920 columns this gives 164 * 1936 * 2 * 4 = 2540032 bytes.
    return (threads + kWorkRowPairs) * (uint64_t{width} + kMarginColumns) * 2 * sizeof(float);
}

} // namespace

ModuleStatus Sharpness::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    if (!common || !moduleParam)
        return fail(ModuleStatus::InvalidParameter, "Invalid parameter");
    if (common->srcDesc.format != VideoFormat::RgbF32)
        return fail(ModuleStatus::InvalidParameter, "Src format not supported");

    const uint32_t threads = static_cast<const SharpnessParam*>(moduleParam)->threads;
    *info = {.desc = {VideoFormat::RgbF32, common->dstBufferType, common->srcDesc.plane},
             .heldInputBuffers = 1,
             .hostBytes = estimateHostBytes(threads, common->srcDesc.plane[0].width),
             .inputManagerType = BufferManagerType::Margin};
    // The filters read rows beyond the stripe, so the input has to carry them on each plane.
    info->inputMarginRows.fill(sharpness::RULE_BEFORE);
    return ModuleStatus::Ok;
}

ModuleStatus Sharpness::configure(const CommonParam& common, const void* moduleParam)
{
    param_ = *static_cast<const SharpnessParam*>(moduleParam);
    input_ = common.srcDesc;
    return ModuleStatus::Ok;
}

ModuleStatus Sharpness::setParam(const void* moduleParam)
{
    if (!moduleParam) {
        state_ = param_.ratio == 0 ? ModuleState::Bypassed : ModuleState::Streaming;
        return ModuleStatus::Ok;
    }
    // Bypassed is accepted too, so that a module resting at ratio 0 can take a new one.
    if (state_ != ModuleState::Idle && state_ != ModuleState::Bypassed)
        return fail(ModuleStatus::InvalidState, "setParam with param called illegally");
    // The whole block is stored, but threads and chunk are read by initializeCpu, so a running
    // pool keeps its old ones.
    param_ = *static_cast<const SharpnessParam*>(moduleParam);
    return ModuleStatus::Ok;
}

ModuleStatus Sharpness::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    TALVO_PLEXA_TRY(checkPlanarStripe(src, dst, VideoFormat::RgbF32, inputType()));
    dst->setStripe(src->getDataLineOffset(0), src->getDataLines(0), src->isEndOfFrame());
    return dispatch(queue, *src, *dst);
}

cl_int Sharpness::processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
{
    return cl_.process(queue, src, dst, param_.ratio);
}

ModuleStatus Sharpness::initializeCpu()
{
    // Needs configure to have run, for param_ and input_.
    return cpu_.initialize(param_.threads, param_.chunk, input_.plane[0].width, getStripeRows(input_));
}

bool Sharpness::processCpu(const IVideoBuffer& src, IVideoBuffer& dst)
{
    return cpu_.process({src.hostPlanes<const float>(), dst.hostPlanes<float>(), src.getDataLines(0), param_.ratio,
                         src.getDataLineOffset(0), src.getPlaneHeight(0)});
}

bool Sharpness::releaseCpu()
{
    // The engine's clean-up returns nothing, so there is no failure to pass on.
    cpu_.uninitialize();
    return true;
}

ModulePtr createSharpness()
{
    return makeModule<Sharpness>();
}

} // namespace talvo_plexa
