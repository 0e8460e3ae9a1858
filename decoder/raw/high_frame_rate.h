// A high-frame-rate frame has half the samples of the double-Bayer mosaic. These stages interpolate the others.
#pragma once

#include "decoder/wavelet/wavelet.h"

namespace talvo_plexa {

struct WideningKernels {
    /// Makes `row` of `width` samples of the rows `above` and `below`.
    using Kernel = void(const int32_t* above, const int32_t* below, int width, int32_t* row);

    InstructionSet instructionSet;
    Kernel* interpolateLine;
    Kernel* expandLine;

    /// The best for this processor.
    static const WideningKernels& select();
};

/// Green: puts a row below each of the `height` rows, at least two, of `source`, which delivers `window`.
RowSource<int32_t> makeRowDoubler(RowSource<int32_t> source, const FilterWindow& window, int height);

/// Red or blue: puts a column beside each of those of `source`, which delivers `window.low()`.
RowSource<int32_t> makeColumnDoubler(RowSource<int32_t> source, const FilterWindow& window, int height,
                                     uint32_t colour);

} // namespace talvo_plexa
