/*
 * Copies nothing: it describes the stream and notes when a frame starts and ends. At the start of
 * a chain the description comes from the parameters, elsewhere from the source that is passed in.
 * `process` serves both ends, with either a source or a destination.
 */
#include "pipeline/end_point.h"

namespace talvo_plexa {
namespace {

using enum ModuleStatus;

class EndPoint final : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam || !info)
            return error_.invalidParameter(InvalidParameter, 46);
        info->desc = common->srcDesc;
        // A source format of None marks the start of the chain, and only then are the parameters
        // read.
        if (common->srcDesc.format == VideoFormat::None) {
            const auto& input = *static_cast<const EndPointParam*>(moduleParam);
            info->desc = {input.format, common->dstBufferType};
            for (uint32_t p = 0; p < kMaxPlanes; ++p)
                info->desc.plane[p] = {input.planeSize[p], input.planeWidth[p], input.planeHeight[p]};
        }
        info->heldInputBuffers = 0;
        info->hostBytes = info->deviceBytes = 0;
        return Ok;
    }

    ModuleStatus initialize(const CommonParam*, const void*) override
    {
        state_ = ModuleState::Idle;
        return Ok;
    }

    ModuleStatus setParam(const void*) override
    {
        state_ = ModuleState::Streaming;
        return Ok;
    }

    ModuleStatus process(cl_command_queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        // True when both are given or both are missing; exactly one must be set.
        if (!src == !dst)
            return error_.invalidParameter(InvalidState, 113);
        if ((src ? src : dst)->isEndOfFrame())
            state_ = ModuleState::Idle;
        return Ok;
    }
};

} // namespace

ModulePtr createEndPoint()
{
    return makeModule<EndPoint>();
}

} // namespace talvo_plexa
