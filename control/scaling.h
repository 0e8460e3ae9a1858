// Output geometry: how large the output is, and where the picture and its marker lie in it.
#pragma once

#include "control/bitstream_format.h"
#include "control/size.h"
#include "pipeline/rect.h"

#include <cstdint>

namespace talvo_plexa {

struct ScalingBlock {
    Size output;
    uint32_t desqueezeIndex = 0;
    /// The aspect to which the de-squeezed source is cropped; empty for none.
    Size cropAspect;
    /// Empty if there is no marker, which includes one that would frame the whole picture.
    Size markerAspect;
    uint32_t markerThickness = 0;
    float markerIntensity = 0.0f;
    float blankingLevel = 0.0f;
    /// The picture within the output; the rest is black.
    IntRect placement{};
    IntRect markerRect{};

    bool hasMarker() const { return !markerAspect.empty(); }
};

/// Development without a resizer control. `fixedRows` asks for the letterbox of the fixed-ratio resizer.
ScalingBlock setupDefaultGeometry(const BitstreamFormat& format, uint32_t resolution, bool fixedRows);
/// Development with a resizer control.
ScalingBlock setupResizeGeometryEx(const BitstreamFormat& format, uint32_t resolution,
                                   const PlexaControlResizer& resizer);
/// Colour adjustment without a resizer control.
ScalingBlock setupDefaultGeometryAdjust(uint32_t inputResolution, uint32_t outputResolution);
/// Colour adjustment with a resizer control.
ScalingBlock setupResizeGeometry(Size input, uint32_t resolution, const PlexaControlResizer& resizer);

/// The part of a source that is shown, and the part of the output that shows it.
struct ResizeRects {
    FloatRect source;
    FloatRect dest;
};

/// De-squeezes and crops `source` as `scaling` says, and fits it into the output. Neither may be empty.
ResizeRects computeResizeRects(const FloatRect& source, const ScalingBlock& scaling);

/// True if a frame of size `frame` already is the output that `rects` describe.
bool isIdentityResize(Size frame, Size output, const ResizeRects& rects);

/// The rectangle of a whole picture.
FloatRect wholeRect(Size size);

} // namespace talvo_plexa
