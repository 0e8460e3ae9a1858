// The arithmetic with which the cores choose between two directions of interpolation.
#pragma once

#include "debayer/cpu/lines.h"

namespace talvo_plexa {

/// Keeps the weights defined where the picture is flat.
constexpr float kEpsilon = 0x1p-23f;

/// The share of `a` in `a + b`, and one half when both are 0.
TALVO_PLEXA_INLINE Floats share(Floats a, Floats b)
{
    return (a + kEpsilon) / ((b + kEpsilon) + (a + kEpsilon));
}

/// The same but for the last bit. Each method keeps its own rounding.
TALVO_PLEXA_INLINE Floats shareOfSum(Floats a, Floats b)
{
    return (a + kEpsilon) / (a + b + 2.0f * kEpsilon);
}

TALVO_PLEXA_INLINE Floats mix(Floats a, Floats b, Floats weightOfB)
{
    return a * (1.0f - weightOfB) + b * weightOfB;
}

/// Limits `value` to the two middle ones of four neighbours, so that no single bright or dark one can pull it along.
TALVO_PLEXA_INLINE Floats clampToMiddle(Floats value, Floats a, Floats b, Floats c, Floats d)
{
    using L = SseLanes;
    const Floats p = L::max(L::min(a, b), L::min(c, d));
    const Floats q = L::min(L::max(a, b), L::max(c, d));
    return L::max(L::min(p, q), L::min(L::max(p, q), value));
}

/// Five points of a line through a red or blue site.
struct Window {
    Floats a, b, c, d, e;

    TALVO_PLEXA_INLINE Floats mean() const { return 0.2f * (a + b + c + d + e); }

    TALVO_PLEXA_INLINE Floats variance(Floats mean) const
    {
        const Window off{a - mean, b - mean, c - mean, d - mean, e - mean};
        return Window{off.a * off.a, off.b * off.b, off.c * off.c, off.d * off.d, off.e * off.e}.mean();
    }
};

/// The linear minimum mean-square-error (LMMSE) estimate of a colour difference along one direction. The smoothed
/// differences stand for the signal, and what the smoothing took away for the noise.
struct Lmmse {
    Floats estimate, signalVariance, errorVariance;

    TALVO_PLEXA_INLINE static Lmmse of(const Window& smoothed, const Window& squaredNoise, Floats raw)
    {
        const Floats mean = smoothed.mean();
        const Floats signal = smoothed.variance(mean);
        const Floats gain = signal / (squaredNoise.mean() + signal + kEpsilon);
        return {mean + gain * (raw - mean), signal, signal - gain * signal};
    }
};

/// Green minus colour along one direction, at one kind of point, through the stages that `Lmmse` needs.
template <class Form, int kRawRows, int kSmoothedRows>
struct Differences {
    explicit Differences(LineStore& store) : raw(store), smoothed(store), squaredNoise(store) {}

    /// Computes a row of `smoothed`, and with it the noise: once, though several windows hold each point.
    template <class Filter>
    TALVO_PLEXA_INLINE void smooth(int row, int columns, Filter filter) const
    {
        const Line<Form> rawLine = raw[row], noiseLine = squaredNoise[row];
        smoothed[row].compute(columns, [=](ptrdiff_t c) TALVO_PLEXA_KERNEL {
            const Floats value = filter(c);
            const Floats noise = value - rawLine(c);
            noiseLine.store(c, noise * noise);
            return value;
        });
        noiseLine.cutOff(columns);
    }

    LineRing<Form, kRawRows> raw;
    LineRing<Form, kSmoothedRows> smoothed;
    LineRing<Form, kSmoothedRows> squaredNoise;
};

/// The filter 1/4, 1/2, 1/4.
TALVO_PLEXA_INLINE Floats smoothThreeTaps(Floats centre, Floats sumOfNeighbours)
{
    return 0.5f * centre + 0.25f * sumOfNeighbours;
}

} // namespace talvo_plexa
