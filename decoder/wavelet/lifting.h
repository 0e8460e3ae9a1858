// The lifting steps of the inverse reversible 5/3 wavelet, on rows of `int16_t` or `int32_t`.
#pragma once

#include "pipeline/cpu_features.h"

namespace talvo_plexa {

/// The two steps across rows. Each makes `row` of `centre` and the rows around it, which may be one row.
template <class Sample>
struct LiftingSteps {
    using Step = void(Sample* row, const Sample* centre, const Sample* above, const Sample* below, int width);

    Step* update;  ///< Of a low-pass row, between high-pass rows.
    Step* predict; ///< Of a high-pass row, between updated rows.
};

template <class Sample>
struct LiftingKernels {
    InstructionSet instructionSet;

    /// `update` gives the even rows and `predict` the odd ones.
    LiftingSteps<Sample> vertical;
    /// Both steps along a row, which interleave (`width` + 1) / 2 low and `width` / 2 high samples.
    void (*horizontal)(Sample* row, const Sample* low, const Sample* high, int width);
    /// The two greens of a ZELT mosaic lie on a quincunx and are lifted diagonally; widths count pairs. `update`
    /// gives the greens of the odd columns. `predict` gives both interleaved, and its `above` is the row's own.
    LiftingSteps<Sample> greenPair;

    /// The best for this processor.
    static const LiftingKernels& select();
};

template <>
const LiftingKernels<int16_t>& LiftingKernels<int16_t>::select();
template <>
const LiftingKernels<int32_t>& LiftingKernels<int32_t>::select();

/// Only for a processor that has SSSE3.
extern const LiftingKernels<int16_t> kLifting16Ssse3;
extern const LiftingKernels<int32_t> kLifting32Ssse3;

} // namespace talvo_plexa
