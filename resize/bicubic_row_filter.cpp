/*
 * Works out, once for a whole rescaling, which source columns each destination column reads and
 * with what weights. The constructor groups the columns into tiles of limited source span and
 * stores tap offsets relative to each tile. `getKeysTaps` serves both axes: the columns here, and
 * the rows as the caller reaches them.
 */
#include "resize/bicubic_row_filter.h"

#include "resize/bicubic_row_kernels.h"

#include <cmath>

namespace talvo_plexa {

CubicTaps getKeysTaps(float position, uint32_t size, float a)
{
    // `inner` is the cubic for distances up to 1, `outer` for 1 to 2. With `a` = -0.5 and `f` =
    // 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1; with `f` = 0
    // they are 0, 1, 0 and 0.
    const auto inner = [a](float t) { return ((a + 2) * t - (a + 3)) * t * t + 1; };
    const auto outer = [a](float t) { return (((t - 5) * t + 8) * t - 4) * a; };

    // Beyond the frame its edge repeats, so that the taps of a position further out than they reach all fall on the
    // edge. There the sample is the edge's own, and a rectangle which leaves its frame cannot take the taps with it.
    const float whole = std::floor(position);
    // For 100 samples the centre stays within -2 to 100, where the taps are -3 to 0 or 99 to 102.
    const int32_t first = -kTapsAfter, last = static_cast<int32_t>(size) - 1 + kTapsBefore;
    const int32_t centre = std::clamp(saturateToInt(whole), first, last);
    const float f = centre == saturateToInt(whole) ? position - whole : 0.0f;
    return {centre, {outer(f + 1), inner(f), inner(1 - f), outer(2 - f)}};
}

BicubicRowFilter::BicubicRowFilter(const BicubicGeometry& geometry)
    : srcWidth_(static_cast<int32_t>(geometry.param().srcWidth)), firstTaps_(geometry.area().width),
      columnWeights_(geometry.area().width)
{
    const auto width = static_cast<uint32_t>(geometry.area().width);
    const auto tapsOf = [&](uint32_t x) {
        return getKeysTaps(geometry.columns().sourcePosition(geometry.area().x + x), srcWidth_, geometry.param().coef);
    };

    for (uint32_t first = 0, end = 0; first < width; first = end) {
        const int32_t firstCentre = tapsOf(first).centre;
        // Centres never fall from left to right, so the newest column sets the span. The first
        // column alone spans `kCubicTaps`, so `kMaxTileSpan` must be no less, or the loop would
        // not advance.
        while (end < width && tapsOf(end).centre - firstCentre + kCubicTaps <= kMaxTileSpan)
            ++end;
        // Columns cut off here open the next tile: at 4 lanes, 23 columns become 20. A shorter
        // tile stays whole, as cutting it could leave nothing.
        if (end - first > SseLanes::kWidth)
            end -= (end - first) % SseLanes::kWidth;

        tiles_.push_back({first, end, firstCentre - kTapsBefore, tapsOf(end - 1).centre + kTapsAfter + 1});
        for (uint32_t x = first; x < end; ++x) {
            const CubicTaps taps = tapsOf(x);
            // Both tap runs start one before their centre, so the centres' difference is the
            // offset: centre 12 in a tile from centre 10 starts at float 8.
            firstTaps_[x] = (taps.centre - firstCentre) * kRgbaChannels;
            columnWeights_[x] = taps.weights;
        }
    }
}

// Callers see just the declaration of `run`, so a new kind of row needs its own line here to link.
template void BicubicRowFilter::run<InstructionSet::Sse2>(const CubicRows&, const std::array<float, kCubicTaps>&,
                                                          const PerPlane<float*>&) const;
template void BicubicRowFilter::run<InstructionSet::Sse2>(const PlanarCubicRows<float>&,
                                                          const std::array<float, kCubicTaps>&,
                                                          const PerPlane<float*>&) const;
template void BicubicRowFilter::run<InstructionSet::Sse2>(const PlanarCubicRows<uint16_t>&,
                                                          const std::array<float, kCubicTaps>&,
                                                          const PerPlane<float*>&) const;

} // namespace talvo_plexa
