#pragma once

#include "colorconv/pixel_block.h"

namespace talvo_plexa {

/// Runs the enabled stages in their order. The table of `copt_lut3d` is one that `expandLut3dCopies` made.
void runStages(PixelRun run, const ColorConvAdjustmentParam& param);
void runStages(Pixel& pixel, const ColorConvAdjustmentParam& param);

/// The same for a development without colour optimisation, which has no other stage.
void runCameraMatrix(PixelRun run, const ColorConvAdjustmentParam& param);

} // namespace talvo_plexa
