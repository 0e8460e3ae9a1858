// The body of `ProcessLanes`, for the files that instantiate it.
#pragma once

#include "finishing/sharpness_process.h"
#include "kernels/sharpness_rule.h"

#include <algorithm>

namespace talvo_plexa {
namespace sharpness {

static_assert(HPF0 == -2 * (HPF1 + HPF2), "the high-pass takes the centre's tap as minus twice the others");

/// The steps of the rule, on one vector of neighbouring columns. `step` is the distance between a filter's taps:
/// 1 along a row, and the stride down a column.
template <class Lanes>
struct Rule {
    using Float = typename Lanes::Float;

    /// A detail after the gain control, and the limit that applied to it.
    struct Detail {
        Float value;
        Float limit;
    };

    /// The last vector overlaps the one before it, so that nothing beyond a row is touched.
    template <class Body>
    TALVO_PLEXA_INLINE static void forEachVector(int width, Body body)
    {
        const int last = width - Lanes::kWidth;
        for (int x = 0; x < width; x += Lanes::kWidth)
            body(x < last ? x : last);
    }

    /// The same over the columns `first` .. `end` - 1, which may reach into a plane's margins.
    template <class Body>
    TALVO_PLEXA_INLINE static void forEachVector(int first, int end, Body body)
    {
        forEachVector(end - first, [=](int x) { body(first + x); });
    }

    TALVO_PLEXA_INLINE static Float lowPass(Float before, Float centre, Float after)
    {
        return LPF0 * centre + LPF1 * (after + before);
    }
    TALVO_PLEXA_INLINE static Float lowPass(const float* s)
    {
        return lowPass(Lanes::load(s - 1), Lanes::load(s), Lanes::load(s + 1));
    }

    /// With the centre's tap as minus twice the others, so that where the five samples are one level the detail is
    /// exactly zero: a detail of rounding alone would have a sign, and choose the limit of the detail that meets it and
    /// the peak that its neighbours see.
    TALVO_PLEXA_INLINE static Float highPass(Float s0, Float s1, Float s2, Float s3, Float s4)
    {
        const Float twice = s2 + s2;
        return HPF1 * ((s3 + s1) - twice) + HPF2 * ((s4 + s0) - twice);
    }
    TALVO_PLEXA_INLINE static Float highPass(const float* s)
    {
        return highPass(Lanes::load(s - 2), Lanes::load(s - 1), Lanes::load(s), Lanes::load(s + 1), Lanes::load(s + 2));
    }

    /// The rule's answer on the side of the sign of `value`, which `side(negative)` gives for a mask of the lanes that
    /// take the negative side. Below zero by less than `SIDE_BLEND` it passes linearly from one side's to the other's.
    template <class Side>
    TALVO_PLEXA_INLINE static Float bySign(Float value, Side side)
    {
        const Float zero = Lanes::splat(0), far = Lanes::splat(-SIDE_BLEND);
        const auto negative = Lanes::less(value, zero);
        const Float chosen = side(negative);
        // The negative values, and the far end of the blend for the others (and for NaN).
        const Float below = Lanes::select(negative, value, far);
        if (Lanes::all(Lanes::lessEqual(below, far)))
            return chosen;
        const Float blended = side(Lanes::less(far, zero)) * (-value * SIDE_BLEND_SCALE) +
                              side(Lanes::less(zero, far)) * ((value + SIDE_BLEND) * SIDE_BLEND_SCALE);
        return Lanes::select(Lanes::less(far, below), blended, chosen);
    }

    template <int Phase>
    TALVO_PLEXA_INLINE static Float upconPhase(const float* first, ptrdiff_t step)
    {
        constexpr auto& kTaps = UPCON[Phase];
        Float sum = kTaps[1] * Lanes::load(first + step);
        if constexpr (kTaps[0] != 0)
            sum = kTaps[0] * Lanes::load(first) + sum;
        return sum + kTaps[2] * Lanes::load(first + 2 * step) + kTaps[3] * Lanes::load(first + 3 * step) +
               kTaps[4] * Lanes::load(first + 4 * step) + kTaps[5] * Lanes::load(first + 5 * step);
    }

    /// The extreme of the signal around `centre`, on that sample's side of zero.
    TALVO_PLEXA_INLINE static Float upconPeak(const float* centre, ptrdiff_t step)
    {
        const float* first = centre - UPCON_BEFORE * step;
        const Float p0 = upconPhase<0>(first, step), p1 = upconPhase<1>(first, step);
        const Float p2 = upconPhase<2>(first, step), p3 = upconPhase<3>(first, step);
        const Float zero = Lanes::splat(0);
        const Float low = Lanes::min(Lanes::min(Lanes::min(p0, p1), Lanes::min(p2, p3)), zero);
        const Float high = Lanes::max(Lanes::max(Lanes::max(p0, p1), Lanes::max(p2, p3)), zero);
        return bySign(Lanes::load(centre), [=](auto negative) { return Lanes::select(negative, low, high); });
    }

    /// Scales a detail down by as much as the highest of the peaks around it passes the limit.
    TALVO_PLEXA_INLINE static Detail controlGain(Float detail, const float* peak, ptrdiff_t step)
    {
        Float low = Lanes::load(peak), high = low;
#pragma GCC unroll 4
        for (int i = 1; i <= AGC_REACH; ++i) {
            const Float before = Lanes::load(peak - i * step), after = Lanes::load(peak + i * step);
            low = Lanes::min(low, Lanes::min(before, after));
            high = Lanes::max(high, Lanes::max(before, after));
        }
        const auto limitOf = [](auto negative) {
            return Lanes::select(negative, Lanes::splat(CLIP_NEG), Lanes::splat(CLIP_POS));
        };
        const auto valueOf = [=](auto negative) {
            const Float limit = limitOf(negative);
            const Float level = Lanes::select(negative, -low, high);
            return Lanes::select(Lanes::less(limit, level), detail * limit / level, detail);
        };
        return {bySign(detail, valueOf), bySign(detail, limitOf)};
    }

    TALVO_PLEXA_INLINE static Float mixAndCore(Detail horizontal, Detail vertical)
    {
        const Float zero = Lanes::splat(0);
        const Float sum = horizontal.value + vertical.value;
        const Float size = Lanes::min(Lanes::abs(sum), Lanes::max(horizontal.limit, vertical.limit) + MIX_OFFSET);
        const Float cored = Lanes::select(Lanes::less(Lanes::splat(FCOR_LEV_2), size), size - FCOR_LEV,
                                          Lanes::max(0.5f * (size - FCOR_LEV_1), zero));
        return Lanes::select(Lanes::less(sum, zero), -cored, cored);
    }

    TALVO_PLEXA_INLINE static Float levelGain(const float* level)
    {
        const Float darkest =
            Lanes::min(Lanes::min(Lanes::load(level - 1), Lanes::load(level)), Lanes::load(level + 1));
        const Float gain = (darkest - LEVEL_START) * LEVEL_SLOPE + LEVEL_CLIP;
        return Lanes::min(Lanes::max(gain, Lanes::splat(LEVEL_CLIP)), Lanes::splat(1));
    }
};

} // namespace sharpness

// The passes' lambdas capture by value: a vector store may alias anything, and would have references reloaded.

template <class Lanes>
void ProcessLanes<Lanes>::passA(const SharpnessStripe& stripe, const SharpnessPlane& scratch, int y) const
{
    using namespace sharpness;
    using Steps = Rule<Lanes>;
    const ptrdiff_t pitch = stripe.width;
    const float* red = stripe.input.plane[0];
    const float* green = stripe.input.plane[1];
    const float* blue = stripe.input.plane[2];
    const float strength = ScalarLanes::abs(stripe.ratio);
    const auto luminance = [=](ptrdiff_t i) {
        return ((Lanes::load(red + i) + Lanes::load(blue + i)) * rRB + Lanes::load(green + i) * rG) * strength;
    };
    const auto rowAt = [&](int dy) { return std::clamp(y + dy, stripe.frameTop, stripe.frameBottom) * pitch; };
    const ptrdiff_t rowTop = rowAt(-2), rowAbove = rowAt(-1), rowCentre = rowAt(0), rowBelow = rowAt(1);
    const ptrdiff_t rowBottom = rowAt(2);

    float* lowRow = scratch.row(0);
    float* highRow = scratch.row(1);
    Steps::forEachVector(stripe.width, [=](int x) {
        const auto above = luminance(rowAbove + x), centre = luminance(rowCentre + x), below = luminance(rowBelow + x);
        const auto top = luminance(rowTop + x), bottom = luminance(rowBottom + x);
        Lanes::store(lowRow + x, Steps::lowPass(above, centre, below));
        Lanes::store(highRow + x, Steps::highPass(top, above, centre, below, bottom));
    });
    scratch.padRow(0);
    scratch.padRow(1);

    float* hDetail = stripe.hDetailPlane.row(y);
    float* vDetail = stripe.vDetailPlane.row(y);
    float* level = stripe.levelPlane.row(y);
    Steps::forEachVector(stripe.width, [=](int x) { Lanes::store(vDetail + x, Steps::lowPass(highRow + x)); });

    // Beyond the left and right edge the detail and the level are those of the repeated luminance, as far as the
    // peaks and the gain of the edge columns reach.
    Steps::forEachVector(-DETAIL_BEFORE, stripe.width + DETAIL_AFTER,
                         [=](int x) { Lanes::store(hDetail + x, Steps::highPass(lowRow + x)); });
    Steps::forEachVector(-1, stripe.width + 1, [=](int x) { Lanes::store(level + x, Steps::lowPass(lowRow + x)); });
}

template <class Lanes>
void ProcessLanes<Lanes>::passB(const SharpnessStripe& stripe, int y) const
{
    using Steps = sharpness::Rule<Lanes>;
    const float* vDetail = stripe.vDetailPlane.row(y);
    const ptrdiff_t stride = stripe.vDetailPlane.row(y + 1) - vDetail;
    float* vPeak = stripe.vPeakPlane.row(y);
    Steps::forEachVector(stripe.width, [=](int x) { Lanes::store(vPeak + x, Steps::upconPeak(vDetail + x, stride)); });
}

template <class Lanes>
void ProcessLanes<Lanes>::passC(const SharpnessStripe& stripe, const SharpnessPlane& scratch, int y) const
{
    using Steps = sharpness::Rule<Lanes>;
    const float* hDetail = stripe.hDetailPlane.row(y);
    float* peakRow = scratch.row(0);
    Steps::forEachVector(-sharpness::AGC_REACH, stripe.width + sharpness::AGC_REACH,
                         [=](int x) { Lanes::store(peakRow + x, Steps::upconPeak(hDetail + x, 1)); });

    const float* vDetail = stripe.vDetailPlane.row(y);
    const float* vPeak = stripe.vPeakPlane.row(y);
    const ptrdiff_t stride = stripe.vPeakPlane.row(y + 1) - vPeak;
    const float* level = stripe.levelPlane.row(y);
    const float gain = stripe.ratio < 0 ? -sharpness::OUTPUT_GAIN : sharpness::OUTPUT_GAIN;
    const ptrdiff_t start = ptrdiff_t{y} * stripe.width;
    const auto sharpenRow = [=, input = stripe.input, output = stripe.output, width = stripe.width](auto store) {
        Steps::forEachVector(width, [=](int x) {
            const auto horizontal = Steps::controlGain(Lanes::load(hDetail + x), peakRow + x, 1);
            const auto vertical = Steps::controlGain(Lanes::load(vDetail + x), vPeak + x, stride);
            const auto offset = Steps::mixAndCore(horizontal, vertical) * Steps::levelGain(level + x) * gain;
            for (int p = 0; p < 3; ++p)
                store(output.plane[p] + start + x, Lanes::load(input.plane[p] + start + x) + offset);
        });
    };

    // Streaming stores need every row of every plane to start on a vector boundary.
    uintptr_t addressBits = stripe.width * sizeof(float);
    for (const float* plane : stripe.output.plane)
        addressBits |= reinterpret_cast<uintptr_t>(plane);
    if (addressBits % sizeof(typename Lanes::Float) == 0)
        sharpenRow([](float* dst, auto value) { Lanes::stream(dst, value); });
    else
        sharpenRow([](float* dst, auto value) { Lanes::store(dst, value); });
}

template <class Lanes>
int ProcessLanes<Lanes>::vectorWidth() const
{
    return Lanes::kWidth;
}

} // namespace talvo_plexa
