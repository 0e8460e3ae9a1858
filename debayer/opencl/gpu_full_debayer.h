#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct GpuFullDebayerParam {
    uint32_t black = 0; ///< The levels differ, and both fit 16 bits.
    uint32_t white = 0;
    bool highQuality = false; ///< Only the single-Bayer mosaic has two qualities here.
};

/// Demosaics either mosaic between OpenCL buffers, each stripe as it arrives, from stripes that carry margin rows.
ModulePtr createGpuFullDebayer();

} // namespace talvo_plexa
