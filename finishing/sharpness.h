// Raises or softens the fine luminance detail of planar float RGB.
#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct SharpnessParam {
    uint32_t threads = 1;
    uint32_t chunk = 0; ///< Rows that a worker takes at a time; 0 for equal shares.
    float ratio = 0;    ///< Above 0 sharpens, below 0 softens, and 0 bypasses the module.
};

/// Between frames it accepts a new block, of which only the ratio has an effect.
ModulePtr createSharpness();

} // namespace talvo_plexa
