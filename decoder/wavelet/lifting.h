// The lifting steps of the inverse reversible 5/3 wavelet, on rows of `int16_t` or `int32_t`.
#pragma once

namespace talvo_plexa {

template <class Sample>
struct LiftingKernels {
    /// `row` = `centre` lifted by its two vertical neighbours.
    using VerticalStep = void(Sample* row, const Sample* centre, const Sample* above, const Sample* below, int width);
    /// The same for a neighbourhood of two rows and two columns; `above` and `below` may be one row.
    using DiagonalStep = VerticalStep;

    /// An even row: the low-pass row less a quarter of the high-pass rows around it.
    VerticalStep* updateRow;
    /// An odd row: the high-pass row plus the mean of the even rows around it.
    VerticalStep* predictRow;
    /// Both steps along a row, which interleave (`width` + 1) / 2 low and `width` / 2 high samples.
    void (*inverseLift53)(Sample* row, const Sample* low, const Sample* high, int width);

    // The two greens of a ZELT mosaic lie on a quincunx and are lifted diagonally. Widths count pairs.

    /// The greens of the odd columns, from their low-pass row and the high-pass rows of the other greens.
    DiagonalStep* updateGreen;
    /// Both greens interleaved, from the high-pass row and the updated rows; `above` is the row's own.
    DiagonalStep* liftGreenPair;

    /// The best for this processor.
    static const LiftingKernels& select();
};

} // namespace talvo_plexa
