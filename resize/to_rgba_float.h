// Packs planar RGB into RGBA float pixels, so that the bicubic fetches a whole pixel with one read.
#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct ToRgbaFloatParam {
    uint32_t black = 0; ///< The 16-bit code that becomes 0.0; float input ignores it.
    uint32_t white = 0; ///< The 16-bit code that becomes 1.0.
    uint32_t threads = 1;
    uint32_t linesPerChunk = 0; ///< Rows that a worker takes at a time; 0 for equal shares.
    uint32_t firstColumn = 0;   ///< The columns packed: `columns` from this one on, or with 0 the rest of the row.
    uint32_t columns = 0;
};

/// Takes `RgbU16` or `RgbF32`, from host memory to host memory or from OpenCL buffers to an OpenCL image.
/// Nothing is clamped, and alpha is 0. The output is as wide as the columns packed.
ModulePtr createToRgbaFloat();

} // namespace talvo_plexa
