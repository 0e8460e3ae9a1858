// Paints pillar-box black, a marker frame and blanking into planar float RGB.
#pragma once

#include "pipeline/module.h"
#include "pipeline/rect.h"

namespace talvo_plexa {

/// `markerIntensity` and `blankingLevel` may change between frames.
struct PixelEffectParam {
    IntRect effectiveArea;      ///< The picture inside the frame; the columns beside it turn black.
    bool markerEnabled = false; ///< Switches both the marker line and the blanking.
    IntRect markerArea;
    int32_t markerThickness = 0; ///< Of the line, which is drawn outside `markerArea`.
    float markerIntensity = 0;   ///< The line's value in all three channels; 0 draws no line.
    float blankingLevel = 0;     ///< Darkens the picture outside `markerArea`; from 1 on, to black.
    uint32_t threads = 1;
    uint32_t rowsPerChunk = 4;
};

/// Works in host memory or on OpenCL buffers, the same on both sides.
ModulePtr createPixelEffect();

} // namespace talvo_plexa
