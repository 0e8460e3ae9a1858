#pragma once

#include "debayer/debayer_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

constexpr bool isPlainMosaic(VideoFormat format)
{
    return format == VideoFormat::DoubleBayerU16 || format == VideoFormat::SingleBayerU16;
}

/// The rows of the picture that one row of a plain mosaic's green plane serves.
constexpr uint32_t getRowsPerGreen(VideoFormat mosaic)
{
    return mosaic == VideoFormat::DoubleBayerU16 ? 1 : 2;
}

/// The bookkeeping of a module that turns each stripe of a mosaic into one stripe of float planes.
class MosaicModule : public ModuleBase {
protected:
    /// Fills in the output and no memory of the module's own, or refuses an output beyond 32 bits.
    static ModuleStatus describe(const std::optional<VideoBufferDesc>& output, uint32_t heldStripes,
                                 ModuleOutputInfo* info)
    {
        if (!output)
            return ModuleStatus::InvalidParameter;
        info->desc = *output;
        info->heldInputBuffers = heldStripes;
        info->hostBytes = info->deviceBytes = 0;
        return ModuleStatus::Ok;
    }

    /// A streaming module needs a source, a draining one must have none, and both need a destination.
    bool acceptsCall(const IVideoBuffer* src, const IVideoBuffer* dst) const
    {
        return dst && state_ == (src ? ModuleState::Streaming : ModuleState::Draining);
    }

    static bool hasDataInEveryPlane(const IVideoBuffer& stripe)
    {
        return stripe.getDataSize(kRedPlane) && stripe.getDataSize(kGreenPlane) && stripe.getDataSize(kBluePlane);
    }

    static bool fitTogether(const IVideoBuffer& mosaic, const IVideoBuffer& dst)
    {
        return isPlainMosaic(mosaic.getFormat()) && dst.getFormat() == VideoFormat::RgbF32 &&
               mosaic.getBufferType() == dst.getBufferType();
    }

    /// Gives `dst` the place in the frame of the stripe that it is made from.
    static void declareOutput(const IVideoBuffer& mosaic, uint32_t rowsPerGreen, IVideoBuffer& dst)
    {
        dst.setStripe(mosaic.getDataLineOffset(kGreenPlane) * rowsPerGreen,
                      mosaic.getDataLines(kGreenPlane) * rowsPerGreen, mosaic.isEndOfFrame());
    }

    /// Ends a call in which `dst` was declared.
    ModuleStatus advance(const IVideoBuffer* src, const IVideoBuffer& dst)
    {
        if (dst.isEndOfFrame())
            state_ = ModuleState::Idle;
        else if (src && src->isEndOfFrame())
            state_ = ModuleState::Draining;
        return ModuleStatus::Ok;
    }

    /// Ends a call that only took its source in.
    ModuleStatus holdBack(const IVideoBuffer* src, IVideoBuffer& dst)
    {
        dst.setStripe(0, 0, false);
        return advance(src, dst);
    }
};

} // namespace talvo_plexa
