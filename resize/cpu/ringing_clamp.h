#pragma once

#include "pipeline/lanes.h"

namespace talvo_plexa {

/// By how much a sample must stand out, beyond half its neighbourhood's range, to count as a peak.
constexpr float kPeakThreshold = 0.48828125f;

/// Whether a sample lies close to the mean of its two neighbours: not a peak above it, or not one below it.
template <class Lanes>
struct Flatness {
    using Float = typename Lanes::Float;

    TALVO_PLEXA_INLINE Flatness(Float before, Float sample, Float after, Float range)
    {
        const Float half = Lanes::splat(0.5f);
        const Float mean = (before + after) * half;
        const Float tolerance = range * half + Lanes::splat(kPeakThreshold);
        noCrest = Lanes::less(sample, mean + tolerance);
        noTrough = Lanes::less(mean - tolerance, sample);
    }

    typename Lanes::Mask noCrest, noTrough;
};

/// The largest of three samples less the smallest. The scalar form rounds differently: it halves the sum of the three
/// distances between them.
template <class Lanes, class Float = typename Lanes::Float>
TALVO_PLEXA_INLINE Float getRange(Float a, Float b, Float c)
{
    if constexpr (Lanes::kWidth == 1)
        return static_cast<float>((double{Lanes::abs(a - b)} + Lanes::abs(b - c) + Lanes::abs(a - c)) * 0.5);
    else
        return Lanes::max(Lanes::max(a, b), c) - Lanes::min(Lanes::min(a, b), c);
}

/// Cuts a filtered value back to the range of its three nearest samples, `x[-1]` to `x[1]`, unless one of them is a
/// genuine peak in the direction of the overshoot.
template <class Lanes, class Float = typename Lanes::Float>
TALVO_PLEXA_INLINE Float clampRinging(const Float* x, Float value)
{
    const Float a = x[-2], b = x[-1], c = x[0], d = x[1], e = x[2];
    const Float low = Lanes::min(Lanes::min(b, c), d);
    const Float high = Lanes::max(Lanes::max(b, c), d);

    // Five samples this close together hold no peak. Unlike a test for overshoot, which noise decides, this branch is
    // well predicted.
    const Float peakLevel = Lanes::min(Lanes::min(a, e), low) + Lanes::splat(kPeakThreshold);
    if (Lanes::all(Lanes::less(Lanes::max(Lanes::max(a, e), high), peakLevel))) [[likely]]
        return Lanes::min(high, Lanes::max(low, value));

    const Flatness<Lanes> atB(a, b, c, getRange<Lanes>(a, b, c));
    const Flatness<Lanes> atC(b, c, d, high - low);
    const Flatness<Lanes> atD(c, d, e, getRange<Lanes>(c, d, e));
    const auto noCrest = Lanes::both(Lanes::both(atB.noCrest, atC.noCrest), atD.noCrest);
    const auto noTrough = Lanes::both(Lanes::both(atB.noTrough, atC.noTrough), atD.noTrough);
    value = Lanes::select(noCrest, Lanes::min(high, value), value);
    return Lanes::select(noTrough, Lanes::max(low, value), value);
}

} // namespace talvo_plexa
