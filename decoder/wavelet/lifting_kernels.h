// The bodies of the lifting kernels. Each file that includes them gets a private copy, made for its instruction set.
#pragma once

#include "decoder/wavelet/integer_lanes.h"
#include "decoder/wavelet/lifting.h"

namespace talvo_plexa {
namespace {

/// The arithmetic of the steps. Samples of 32 bits leave room for the sums; those of 16 bits may not, so their means
/// are taken without forming the sum.
template <class Lanes>
struct Steps {
    using Vector = typename Lanes::Vector;
    static constexpr bool kSumsFit = sizeof(typename Lanes::Sample) == sizeof(int32_t);

    /// (a + b) >> 1
    static Vector mean(Vector a, Vector b)
    {
        // `a + b` equals twice the common bits plus the differing ones, so halving only the latter
        // cannot overflow: 32767 and 32765 share 32765 and differ in 2, which gives 32765 + 1 =
        // 32766, though their sum is beyond 16 bits.
        if constexpr (kSumsFit)
            return Lanes::shiftRight(Lanes::add(a, b), 1);
        else
            return Lanes::add(a & b, Lanes::shiftRight(a ^ b, 1));
    }

    /// (a + b + c + d) >> 2
    static Vector mean(Vector a, Vector b, Vector c, Vector d)
    {
        // Each inner mean drops a half when its pair differs in the lowest bit. If both do, the
        // halves make a whole that has to be put back: for 1, 2, 2, 3 the means are 1 and 2, the
        // second becomes 3, and the result is 2, as 8 >> 2 is; without it, 1.
        if constexpr (kSumsFit)
            return Lanes::shiftRight(Lanes::add(Lanes::add(a, b), Lanes::add(c, d)), 2);
        else
            return mean(mean(a, b), Lanes::add(mean(c, d), (a ^ b) & (c ^ d) & Lanes::splat(1)));
    }

    /// centre - ((a + 1) >> 1)
    static Vector lessHalf(Vector centre, Vector a)
    {
        // Uses a - (a >> 1) == (a + 1) >> 1, for 5 that is 5 - 2 = 3, so that `a` + 1, which
        // overflows 16 bits at 32767, is not formed.
        return Lanes::add(Lanes::subtract(centre, a), Lanes::shiftRight(a, 1));
    }

    /// low - ((a + b + 2) >> 2)
    static Vector update(Vector low, Vector a, Vector b) { return lessHalf(low, mean(a, b)); }
    static Vector predict(Vector high, Vector a, Vector b) { return Lanes::add(high, mean(a, b)); }
};

template <class Lanes, class Sample = typename Lanes::Sample>
void updateRow(Sample* row, const Sample* low, const Sample* above, const Sample* below, int width)
{
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        L::store(row + x, Steps<L>::update(L::load(low + x), L::load(above + x), L::load(below + x)));
    });
}

template <class Lanes, class Sample = typename Lanes::Sample>
void predictRow(Sample* row, const Sample* high, const Sample* above, const Sample* below, int width)
{
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        L::store(row + x, Steps<L>::predict(L::load(high + x), L::load(above + x), L::load(below + x)));
    });
}

/// Makes the samples 2i - 1 and 2i for each i from `first` on, while whole vectors fit before `end`, and answers
/// where it stopped.
template <class Lanes, class Sample>
std::ptrdiff_t synthesizePairs(Sample* row, const Sample* low, const Sample* high, std::ptrdiff_t first, int end)
{
    using S = Steps<Lanes>;
    std::ptrdiff_t i = first;
    // `first` is at least 1 and row[2 * first - 2] is already made, because the first odd sample
    // lies between that one and the first new even sample. Splatting it fills the last lane, where
    // `preceding` looks.
    for (auto evenBefore = Lanes::splat(row[2 * i - 2]); i + Lanes::kWidth <= end; i += Lanes::kWidth) {
        const auto left = Lanes::load(high + i - 1);
        const auto even = S::update(Lanes::load(low + i), left, Lanes::load(high + i));
        // An odd sample needs the even ones on both sides, so the evens are shifted up by one lane
        // and the gap is filled from the vector before.
        Lanes::storeInterleaved(row + 2 * i - 1, S::predict(left, Lanes::preceding(evenBefore, even), even), even);
        evenBefore = even;
    }
    return i;
}

/// Beyond its edges the row is mirrored.
template <class Lanes, class Sample = typename Lanes::Sample>
void synthesizeRow(Sample* row, const Sample* low, const Sample* high, int width)
{
    using Tail = typename Lanes::Tail;
    using S = Steps<Tail>;
    // There is no high sample then, and the code below would read high[0] and high[-1].
    if (width == 1) {
        row[0] = low[0];
        return;
    }
    const int highs = width / 2;
    row[0] = S::update(low[0], high[0], high[0]);
    synthesizePairs<Tail>(row, low, high, synthesizePairs<Lanes>(row, low, high, 1, highs), highs);

    // The last odd sample is left out of the pairs, as its right neighbour depends on the width.
    // Width 9 has 4 highs: the pairs make samples 1 to 6, then 8 comes from low[4] and 7 from 6
    // and 8. With width 8, sample 7 takes 6 for both sides.
    const Sample lastHigh = high[highs - 1], before = row[2 * highs - 2];
    Sample after = before;
    if (width % 2 != 0)
        row[2 * highs] = after = S::update(low[highs], lastHigh, lastHigh);
    row[2 * highs - 1] = S::predict(lastHigh, before, after);
}

template <class Lanes, class Sample = typename Lanes::Sample>
void updateGreen(Sample* row, const Sample* low, const Sample* above, const Sample* below, int width)
{
    const auto update = [=]<class L>(L, std::ptrdiff_t x, std::ptrdiff_t right) {
        using S = Steps<L>;
        const auto around =
            S::mean(L::load(above + x), L::load(above + right), L::load(below + x), L::load(below + right));
        L::store(row + x, S::lessHalf(L::load(low + x), around));
    };
    forEachColumn<Lanes>(0, width - 1, [=](auto lanes, std::ptrdiff_t x) { update(lanes, x, x + 1); });
    // The last column has no column to its right and takes its own twice. `width` must be at least
    // 1.
    update(typename Lanes::Tail{}, width - 1, width - 1);
}

template <class Lanes, class Sample = typename Lanes::Sample>
void predictGreen(Sample* row, const Sample* high, const Sample* above, const Sample* below, int width)
{
    const auto predict = [=]<class L>(L, std::ptrdiff_t left, std::ptrdiff_t x) {
        const auto own = L::load(above + x);
        const auto around = Steps<L>::mean(L::load(above + left), own, L::load(below + left), L::load(below + x));
        L::storeInterleaved(row + 2 * x, L::add(L::load(high + x), around), own);
    };
    // Column 0 has no left neighbour and stands in for it.
    predict(typename Lanes::Tail{}, 0, 0);
    forEachColumn<Lanes>(1, width, [=](auto lanes, std::ptrdiff_t x) { predict(lanes, x - 1, x); });
}

template <class Lanes>
constexpr LiftingSteps<typename Lanes::Sample> liftColumns = {updateRow<Lanes>, predictRow<Lanes>};

template <class Lanes>
constexpr LiftingSteps<typename Lanes::Sample> liftGreenPair = {updateGreen<Lanes>, predictGreen<Lanes>};

} // namespace
} // namespace talvo_plexa
