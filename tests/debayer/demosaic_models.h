#pragma once

#include "debayer/debayer_param.h"
#include "tests/support/picture.h"

namespace talvo_plexa::test {

/// What "CpuDebayer" makes of a mosaic in a single strip, borders included: its formulas over whole planes, pixel by
/// pixel, in double precision, and with the tone curve as a function rather than tables. The mosaic has at least 8
/// rows.
Picture modelDemosaic(const Picture& mosaic, const DebayerModuleParam& param);

} // namespace talvo_plexa::test
