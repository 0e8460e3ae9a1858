/*
 * Runs what host and OpenCL filters share: setup, the state changes of a frame, and the choice of
 * back end by input type. `initialize` must succeed and `setParam` must arm the frame before
 * `checkPlanarStripe` lets a stripe through. A filter's `process` then calls `dispatch`, which
 * returns the module to idle after the last stripe.
 */
#include "pipeline/filter_module.h"

namespace talvo_plexa {

ModuleStatus FilterModule::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return fail(ModuleStatus::InvalidState, "Already initialized");
    if (!common || !moduleParam)
        return fail(ModuleStatus::InvalidParameter, "Invalid parameter");
    inputType_ = common->srcDesc.bufferType;
    inputFormat_ = common->srcDesc.format;
    // Runs before the back end is set up, so `initializeCl` and `initializeCpu` can use what it
    // keeps.
    TALVO_PLEXA_TRY(configure(*common, moduleParam));

    if (isOpenCL(inputType_)) {
        if (!common->clResource || initializeCl(*common->clResource) != CL_SUCCESS)
            return fail(ModuleStatus::ClError, "Failed to init CL processing");
    } else if (isMetal(inputType_)) {
        return fail(ModuleStatus::InvalidState, "Failed to init Metal processing");
    } else if (const ModuleStatus status = initializeCpu(); status != ModuleStatus::Ok) {
        return fail(status, "Failed to init CPU processing");
    }
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus FilterModule::setParam(const void* moduleParam)
{
    // Null arms the next frame. A parameter block is refused in every state, with a text only when
    // the module is idle.
    if (!moduleParam) {
        state_ = ModuleState::Streaming;
        return ModuleStatus::Ok;
    }
    if (state_ != ModuleState::Idle)
        return ModuleStatus::InvalidState;
    return fail(ModuleStatus::InvalidState, "Change param not supported");
}

ModuleStatus FilterModule::checkPlanarStripe(const IVideoBuffer* src, const IVideoBuffer* dst, VideoFormat dstFormat,
                                             BufferType dstType) const
{
    if (state_ != ModuleState::Streaming || !src || !dst)
        return ModuleStatus::InvalidState;
    if (src->getFormat() != inputFormat_ || src->getBufferType() != inputType_ || dst->getFormat() != dstFormat ||
        dst->getBufferType() != dstType)
        return ModuleStatus::InvalidParameter;
    const uint32_t size = src->getDataSize(0);
    if (size == 0 || src->getDataSize(1) != size || src->getDataSize(2) != size)
        return ModuleStatus::InvalidState;
    return ModuleStatus::Ok;
}

ModuleStatus FilterModule::dispatch(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
{
    // An empty destination skips the back end, but its end-of-frame mark still counts below. The
    // state is not tested here, so the caller must have done that.
    if (dst.getDataSize(0) != 0) {
        if (isOpenCL(inputType_)) {
            if (processCl(queue, src, dst) != CL_SUCCESS)
                return fail(ModuleStatus::ClError, "Failed to process CL");
        } else if (!processCpu(src, dst)) {
            return fail(ModuleStatus::InvalidState, "Failed to process CPU");
        }
    }
    if (dst.isEndOfFrame())
        state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus FilterModule::uninitialize()
{
    state_ = ModuleState::Uninitialized;
    // The input type kept by `initialize` selects what to release, which also covers a back end
    // whose setup failed halfway.
    if (isOpenCL(inputType_))
        return releaseCl() == CL_SUCCESS ? ModuleStatus::Ok
                                         : fail(ModuleStatus::ClError, "Failed to unInit CL processing");
    if (isMetal(inputType_))
        return fail(ModuleStatus::InvalidState, "Failed to unInit Metal processing");
    return releaseCpu() ? ModuleStatus::Ok : fail(ModuleStatus::InvalidState, "Failed to unInit CPU processing");
}

} // namespace talvo_plexa
