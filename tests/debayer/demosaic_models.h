#pragma once

#include "debayer/debayer_param.h"
#include "tests/support/picture.h"

namespace talvo_plexa::test {

/// What "CpuDebayer" makes of a mosaic, borders included: its formulas over whole planes, pixel by pixel, in double
/// precision, and with the tone curve as a function rather than tables. Beyond its edges the mosaic reads as its mirror
/// image about its first and last rows and columns, which are not repeated, with each sample keeping its colour: a
/// single-Bayer mosaic is mirrored as a whole, and each plane of a double-Bayer one on its own.
Picture modelDemosaic(const Picture& mosaic, const DebayerModuleParam& param);

} // namespace talvo_plexa::test
