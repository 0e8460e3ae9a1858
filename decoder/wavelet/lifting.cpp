#include "decoder/wavelet/lifting.h"

#include "decoder/wavelet/integer_lanes.h"

namespace talvo_plexa {
namespace {

/// The arithmetic of the steps. Samples of 32 bits leave room for the sums; those of 16 bits may not, so their means
/// are taken without forming the sum.
template <class Lanes, class Sample>
struct Steps {
    using Vector = typename Lanes::Vector;
    static constexpr bool kSumsFit = sizeof(Sample) == sizeof(int32_t);

    /// (a + b) >> 1
    static Vector mean(Vector a, Vector b)
    {
        if constexpr (kSumsFit)
            return Lanes::shiftRight(Lanes::add(a, b), 1);
        else
            return Lanes::add(a & b, Lanes::shiftRight(a ^ b, 1));
    }

    /// (a + b + c + d) >> 2
    static Vector mean(Vector a, Vector b, Vector c, Vector d)
    {
        if constexpr (kSumsFit)
            return Lanes::shiftRight(Lanes::add(Lanes::add(a, b), Lanes::add(c, d)), 2);
        else
            return mean(mean(a, b), Lanes::add(mean(c, d), (a ^ b) & (c ^ d) & Lanes::splat(1)));
    }

    /// centre - ((a + 1) >> 1)
    static Vector lessHalf(Vector centre, Vector a)
    {
        return Lanes::add(Lanes::subtract(centre, a), Lanes::shiftRight(a, 1));
    }

    /// low - ((a + b + 2) >> 2)
    static Vector update(Vector low, Vector a, Vector b) { return lessHalf(low, mean(a, b)); }
    static Vector predict(Vector high, Vector a, Vector b) { return Lanes::add(high, mean(a, b)); }
};

template <class Lanes, class Sample>
void updateRow(Sample* row, const Sample* low, const Sample* above, const Sample* below, int width)
{
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        L::store(row + x, Steps<L, Sample>::update(L::load(low + x), L::load(above + x), L::load(below + x)));
    });
}

template <class Lanes, class Sample>
void predictRow(Sample* row, const Sample* high, const Sample* above, const Sample* below, int width)
{
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        L::store(row + x, Steps<L, Sample>::predict(L::load(high + x), L::load(above + x), L::load(below + x)));
    });
}

template <class Lanes, class Sample>
void inverseLift53(Sample* row, const Sample* low, const Sample* high, int width)
{
    const int lastLow = (width - 1) / 2, lastHigh = width / 2 - 1;
    if (width == 1) {
        row[0] = low[0];
        return;
    }

    // Each even sample is worked out twice, which costs less than reading it back one lane further on.
    forEachColumn<Lanes>(1, lastHigh, [=]<class L>(L, std::ptrdiff_t i) {
        using S = Steps<L, Sample>;
        const auto centre = L::load(high + i);
        const auto even = S::update(L::load(low + i), L::load(high + i - 1), centre);
        const auto nextEven = S::update(L::load(low + i + 1), centre, L::load(high + i + 1));
        L::storeInterleaved(row + 2 * i, even, S::predict(centre, even, nextEven));
    });

    // Beyond its edges the row is mirrored.
    using S = Steps<typename Lanes::Tail, Sample>;
    const auto even = [=](int i) { return S::update(low[i], high[std::max(i - 1, 0)], high[std::min(i, lastHigh)]); };
    for (const int i : {0, lastHigh}) {
        row[2 * i] = even(i);
        row[2 * i + 1] = S::predict(high[i], even(i), even(std::min(i + 1, lastLow)));
    }
    row[2 * lastLow] = even(lastLow);
}

template <class Lanes, class Sample>
void updateGreen(Sample* row, const Sample* low, const Sample* above, const Sample* below, int width)
{
    const auto update = [=]<class L>(L, std::ptrdiff_t x, std::ptrdiff_t right) {
        using S = Steps<L, Sample>;
        const auto around =
            S::mean(L::load(above + x), L::load(above + right), L::load(below + x), L::load(below + right));
        L::store(row + x, S::lessHalf(L::load(low + x), around));
    };
    forEachColumn<Lanes>(0, width - 1, [=](auto lanes, std::ptrdiff_t x) { update(lanes, x, x + 1); });
    update(typename Lanes::Tail{}, width - 1, width - 1);
}

template <class Lanes, class Sample>
void liftGreenPair(Sample* row, const Sample* high, const Sample* above, const Sample* below, int width)
{
    const auto predict = [=]<class L>(L, std::ptrdiff_t left, std::ptrdiff_t x) {
        const auto own = L::load(above + x);
        const auto around =
            Steps<L, Sample>::mean(L::load(above + left), own, L::load(below + left), L::load(below + x));
        L::storeInterleaved(row + 2 * x, L::add(L::load(high + x), around), own);
    };
    predict(typename Lanes::Tail{}, 0, 0);
    forEachColumn<Lanes>(1, width, [=](auto lanes, std::ptrdiff_t x) { predict(lanes, x - 1, x); });
}

template <class Lanes, class Sample>
constexpr LiftingKernels<Sample> kKernels = {updateRow<Lanes, Sample>, predictRow<Lanes, Sample>,
                                             inverseLift53<Lanes, Sample>, updateGreen<Lanes, Sample>,
                                             liftGreenPair<Lanes, Sample>};

} // namespace

template <class Sample>
const LiftingKernels<Sample>& LiftingKernels<Sample>::select()
{
    return useSseIntegers() ? kKernels<SseIntegers<Sample>, Sample> : kKernels<ScalarIntegers<Sample>, Sample>;
}

template struct LiftingKernels<int16_t>;
template struct LiftingKernels<int32_t>;

} // namespace talvo_plexa
