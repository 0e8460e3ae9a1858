/*
 * Checks the parameters and keeps the state of the 4:2:2 modules, and leaves the pixel work to
 * virtual calls. initialize() leads from Uninitialized to Idle and setParam() to Streaming, the
 * one state in which process() accepts stripes. The stripe that ends a frame leads back to Idle,
 * so setParam() has to come before each frame.
 */
#include "finishing/yuv422_conv_base.h"

namespace talvo_plexa {
namespace {

bool isConvertible(VideoFormat input, VideoFormat output)
{
    return input == VideoFormat::Yuv444U16 && (output == VideoFormat::Yuv422U16 || output == VideoFormat::V210);
}

} // namespace

ModuleStatus Yuv422ConvBase::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    const auto* param = static_cast<const Yuv422ConvParam*>(moduleParam);
    if (!common || !param || !info || !isConvertible(common->srcDesc.format, param->outputFormat))
        return parameterError();

    const VideoBufferDesc& input = common->srcDesc;
    uint32_t width = input.plane[0].width;
    // v210 stores whole groups, so the described width includes the padding.
    if (param->outputFormat == VideoFormat::V210)
        width = roundUp(width, getFormatPixelsPerGroup(VideoFormat::V210));
    const auto desc = describeStripes(param->outputFormat, memory_, width, input.plane[0].height, getStripeRows(input));
    if (!desc)
        return parameterError();

    info->desc = *desc;
    info->heldInputBuffers = 0;
    info->hostBytes = info->deviceBytes = 0;
    // Comes last, because the back end amends the description just stored.
    completeOutputInfo(input, *info);
    return ModuleStatus::Ok;
}

ModuleStatus Yuv422ConvBase::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return fail(ModuleStatus::InvalidState, "already initialized");
    const auto* param = static_cast<const Yuv422ConvParam*>(moduleParam);
    if (!common || !param)
        return fail(ModuleStatus::InvalidParameter, "module param or common param are NULL");
    // The back ends take the size of all three planes from the first, so unequal planes are
    // refused.
    if (!isConvertible(common->srcDesc.format, param->outputFormat) || !hasEqualPlanes(common->srcDesc))
        return parameterError();

    TALVO_PLEXA_TRY(initializeBackEnd(*common, *param));
    // Set only after the back end has succeeded, so that a failed call can be repeated.
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus Yuv422ConvBase::setParam(const void* moduleParam)
{
    // There is nothing to set: null is the only accepted argument, and the call serves to start a
    // frame.
    if (moduleParam)
        return fail(ModuleStatus::InvalidParameter, "setParam errors");
    state_ = ModuleState::Streaming;
    return ModuleStatus::Ok;
}

ModuleStatus Yuv422ConvBase::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    if (state_ != ModuleState::Streaming || !src || !dst || (isOpenCL(memory_) && !queue))
        return ModuleStatus::InvalidState;
    if (!dst->canHoldStripe(src->getDataLineOffset(0), src->getDataLines(0)))
        return ModuleStatus::InvalidState;

    // Declared before the conversion, which reads the stripe's size from `dst`. An empty stripe
    // skips the conversion but still passes on its position and the end of the frame.
    dst->setStripe(src->getDataLineOffset(0), src->getDataLines(0), src->isEndOfFrame());
    if (src->getDataLines(0) != 0)
        TALVO_PLEXA_TRY(convert(queue, *src, *dst));
    if (src->isEndOfFrame())
        state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

} // namespace talvo_plexa
