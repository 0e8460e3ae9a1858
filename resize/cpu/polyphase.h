// The resize kernels, over a lane type and a filter table.
//
// Both directions come down to one loop, a weighted sum of rows. Vertically the rows are the ring's lines. Horizontally
// the line is first split into rows of one sample per group, which puts each tap of a phase in a row of its own.
#pragma once

#include "pipeline/prefetch.h"
#include "resize/cpu/filter_kernels.h"
#include "resize/cpu/ringing_clamp.h"
#include "resize/cpu/transpose.h"
#include "resize/filter_tables.h"

#include <type_traits>

namespace talvo_plexa {

/// The weighted sum of one output's samples. With weights of type double, each step is done in double precision and
/// then rounded to single.
template <class Lanes, SumOrder Order, int Taps, class Weight, class Float = typename Lanes::Float>
TALVO_PLEXA_INLINE Float weigh(const Float (&x)[Taps], const Weight (&w)[Taps])
{
    constexpr int kCentre = (Taps - 1) / 2;
    if constexpr (Order == SumOrder::CentreOnly) {
        return x[kCentre];
    } else if constexpr (Order == SumOrder::PairsOutward) {
        Float sum = Float(x[kCentre] * w[kCentre]);
#pragma GCC unroll 8
        for (int k = 1; k <= kCentre; ++k)
            sum = Float(sum + (x[kCentre - k] + x[kCentre + k]) * w[kCentre + k]);
        return sum;
    } else if constexpr (Order == SumOrder::PairsInward) {
        Float sum = Float((x[0] + x[Taps - 1]) * w[0]);
        for (int k = 1; k < kCentre; ++k)
            sum = Float(sum + (x[k] + x[Taps - 1 - k]) * w[k]);
        return Float(sum + x[kCentre] * w[kCentre]);
    } else {
        constexpr int kFirst = Order == SumOrder::CentreFirst ? kCentre : 0;
        Float sum = Float(x[kFirst] * w[kFirst]);
#pragma GCC unroll 17
        for (int k = 0; k < Taps; ++k) {
            if (k != kFirst)
                sum = Float(sum + x[k] * w[k]);
        }
        return sum;
    }
}

/// Memory that is wanted next, and can be fetched while a filter computes.
struct Upcoming {
    const void* line;
    int firstByte;
};

/// `dst[i]` is the filtered value of `rows[0][i]` .. `rows[Taps - 1][i]`. Each asks for `AheadBytes` of `upcoming`.
template <class Lanes, SumOrder Order, int Taps, bool ClampsRinging, bool InDouble, int AheadBytes>
void filterRows(const float* const* rows, const FilterPhase& phase, float* dst, int count, Upcoming upcoming)
{
    using Float = typename Lanes::Float;
    constexpr int kCentre = (Taps - 1) / 2;

    // In copies, which the stores cannot alias.
    const float* tapRows[Taps];
    std::conditional_t<InDouble, double, Float> weights[Taps];
#pragma GCC unroll 17
    for (int k = 0; k < Taps; ++k) {
        tapRows[k] = rows[k];
        if constexpr (InDouble)
            weights[k] = phase.exactWeights[k];
        else
            weights[k] = Lanes::splat(phase.weights[k]);
    }

    for (ptrdiff_t i = 0; i < count; i += Lanes::kWidth) {
        if constexpr (AheadBytes != 0)
            prefetch(upcoming.line, upcoming.firstByte + i * AheadBytes);
        Float x[Taps];
#pragma GCC unroll 17
        for (int k = 0; k < Taps; ++k)
            x[k] = Lanes::load(tapRows[k] + i);
        Float value = weigh<Lanes, Order>(x, weights);
        if constexpr (ClampsRinging)
            value = clampRinging<Lanes>(x + kCentre, value);
        Lanes::store(dst + i, value);
    }
}

template <class Lanes, const FilterTable& Table, int AheadBytes>
void filterPhase(const float* const* lines, int phaseIndex, float* dst, int width, Upcoming upcoming)
{
    using enum SumOrder;
    constexpr bool kScalar = Lanes::kWidth == 1;
    const FilterPhase& phase = Table.phases[phaseIndex];
    const auto filter = [&]<SumOrder Order> {
        constexpr bool kInDouble = kScalar && Table.hasExactWeights;
        filterRows<Lanes, Order, Table.taps, Table.clampsRinging, kInDouble, AheadBytes>(lines, phase, dst, width,
                                                                                         upcoming);
    };

    switch (kScalar ? phase.scalarOrder : phase.vectorOrder) {
    case Ascending: return filter.template operator()<Ascending>();
    case CentreFirst: return filter.template operator()<CentreFirst>();
    case PairsOutward: return filter.template operator()<PairsOutward>();
    case PairsInward: return filter.template operator()<PairsInward>();
    case CentreOnly: return filter.template operator()<CentreOnly>();
    }
}

template <class Lanes, const FilterTable& Table>
void vpass(const float* const* lines, int phase, float* dst, int width)
{
    filterPhase<Lanes, Table, 0>(lines, phase, dst, width, {nullptr, 0});
}

template <class Lanes, const FilterTable& Table>
void hpass(const float* line, float* dst, int groups, float* scratch, const void* nextLine)
{
    // The samples under a group's taps. Where they span several groups, those beyond the group are not given rows of
    // their own, but are found further along its neighbours' rows.
    constexpr int kSpan = Table.phases[Table.outputs - 1].centre + Table.taps;
    constexpr bool kSharesRows = Table.taps > 2 * Table.inputs;
    constexpr int kRowCount = kSharesRows ? Table.inputs : kSpan;
    static_assert((kSpan - 1) / kRowCount <= kBlockGroups);

    const int stride = getPaddedLength(groups);
    splitIntoRows<Lanes, Table.inputs, kRowCount>(line, scratch, stride, kSharesRows ? groups + kBlockGroups : groups);
    const float* rows[kSpan];
    for (int i = 0; i < kSpan; ++i)
        rows[i] = scratch + i % kRowCount * stride + i / kRowCount;

    // Each phase asks for its share of the next line.
    constexpr int kAheadBytes = ceilDiv<int>(Table.inputs * sizeof(float), Table.outputs);
    float* const phaseRows = Table.outputs == 1 ? dst : scratch + roundUp(kRowCount, 4) * stride;
    for (int phase = 0; phase < Table.outputs; ++phase) {
        filterPhase<Lanes, Table, kAheadBytes>(rows + Table.phases[phase].centre, phase, phaseRows + phase * stride,
                                               groups, {nextLine, phase * groups * kAheadBytes});
    }
    if constexpr (Table.outputs > 1)
        mergeRows<Lanes, Table.outputs>(phaseRows, stride, dst, groups);
}

template <class Lanes>
void normalize(const uint16_t* src, float* dst, int count, float black, float invRange)
{
    int x = 0;
    for (; x + Lanes::kWidth <= count; x += Lanes::kWidth)
        Lanes::store(dst + x, (Lanes::load(src + x) - Lanes::splat(black)) * Lanes::splat(invRange));
    for (; x < count; ++x)
        dst[x] = (ScalarLanes::load(src + x) - black) * invRange;
}

} // namespace talvo_plexa
