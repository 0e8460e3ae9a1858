// What a configuration asks of its chain: how deep to decode, how tall a stripe is, and which optional stages run.
#pragma once

#include "control/plexa_param.h"
#include "control/scaling.h"

namespace talvo_plexa {

/// The deepest level whose active picture still covers the output. `scaling` gives the size of OUTPUT_REZ_FREE;
/// without it that resolution is decoded in full.
uint32_t getDecodeLevel(const BitstreamFormat& format, uint32_t resolution, const ScalingBlock* scaling,
                        uint32_t debayerQuality);
uint32_t getDecodeLevel(const PlexaParam& param);

/// The rows of a stripe at the head of the chain. Beyond 32 bits only for a shift that validation refuses.
uint64_t getLinesPerUnit(const PlexaParam& param);

/// Whether a development needs a resizer, if only to cut off the fringe.
bool getScalingMode(const BitstreamFormat& format, uint32_t resolution, bool decoderOutput);

/// The free-size chain rather than the fixed-ratio resizer.
bool needsFreeResizer(const PlexaParam& param);

/// The frame that reaches a free-size resize, and where the resize takes the picture from and where it puts it.
struct FreeResize {
    Size frame;
    ResizeRects rects;
};

/// Before the box filter, which shrinks the frame and the source rectangle alike. The picture fills the placement.
FreeResize getFreeResize(const PlexaParam& param);

/// Whether there is a pillar-box or a marker to paint. The colour stage paints a letterbox itself.
bool needsPixelEffect(const PlexaParam& param);

/// The 4:2:2 formats, which a last stage filters from the colour stage's 16-bit 4:4:4.
constexpr bool isSubsampledOutput(VideoFormat format)
{
    return format == VideoFormat::V210 || format == VideoFormat::Yuv422U16;
}

} // namespace talvo_plexa
