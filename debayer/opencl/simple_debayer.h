#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct SimpleDebayerParam {
    bool fullThreads = false;   ///< A work item per pixel, which the double-Bayer mosaic needs; else one per column.
    uint32_t localWorkSize = 0; ///< 0 leaves it to the runtime.
    uint32_t delay = 0;         ///< Stripes held back before the first is written.
    uint32_t black = 0;         ///< The levels differ, and both fit 16 bits.
    uint32_t white = 0;
};

/// The cheapest demosaic: nearest samples for the double-Bayer mosaic, bilinear within each stripe for the single
/// one. Works on OpenCL buffers, and for the double-Bayer mosaic also in host memory.
ModulePtr createSimpleDebayer();

} // namespace talvo_plexa
