#include "resize/bicubic_row_filter.h"

#include "pipeline/aligned_buffer.h"
#include "pipeline/lanes.h"
#include "pipeline/prefetch.h"

#include <cmath>

namespace talvo_plexa {
namespace {

constexpr uint32_t kLanes = SseLanes::kWidth;

/// The most source columns under the taps of a tile.
constexpr int32_t kMaxTileSpan = 64;

constexpr int32_t kCacheLinePixels = kCacheLineBytes / sizeof(SseLanes::Float);
constexpr size_t kPrefetchBytes = 2048;

/// The weighted sum of four pixels, taken in order; `pixel(i)` is where the pixel of tap i lies.
template <class PixelAt>
TALVO_PLEXA_INLINE __m128 sampleBicubicRgba(PixelAt pixel, __m128 weights)
{
    const auto tap = [&]<int Index>() {
        const __m128i weight = _mm_shuffle_epi32(_mm_castps_si128(weights), _MM_SHUFFLE(Index, Index, Index, Index));
        return SseLanes::load(pixel(Index)) * _mm_castsi128_ps(weight);
    };
    return tap.template operator()<0>() + tap.template operator()<1>() + tap.template operator()<2>() +
           tap.template operator()<3>();
}

} // namespace

CubicTaps getKeysTaps(float position, uint32_t size, float a)
{
    const auto inner = [a](float t) { return ((a + 2) * t - (a + 3)) * t * t + 1; };
    const auto outer = [a](float t) { return (((t - 5) * t + 8) * t - 4) * a; };

    // Beyond the frame its edge repeats, so that the taps of a position further out than they reach all fall on the
    // edge. There the sample is the edge's own, and a rectangle which leaves its frame cannot take the taps with it.
    const float whole = std::floor(position);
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
        while (end < width && tapsOf(end).centre - firstCentre + kCubicTaps <= kMaxTileSpan)
            ++end;
        if (end - first > kLanes)
            end -= (end - first) % kLanes;

        tiles_.push_back({first, end, firstCentre - kTapsBefore, tapsOf(end - 1).centre + kTapsAfter + 1});
        for (uint32_t x = first; x < end; ++x) {
            const CubicTaps taps = tapsOf(x);
            firstTaps_[x] = (taps.centre - firstCentre) * kRgbaChannels;
            columnWeights_[x] = taps.weights;
        }
    }
}

void BicubicRowFilter::run(const CubicRows& rows, const std::array<float, kCubicTaps>& weights,
                           const PerPlane<float*>& dst) const
{
    alignas(SseLanes::Float) float blended[kMaxTileSpan * kRgbaChannels];
    for (const Tile& tile : tiles_) {
        blendRows(tile, rows, weights.data(), blended);
        sampleColumns(tile, blended, dst);
    }
}

TALVO_PLEXA_INLINE void BicubicRowFilter::blendRows(const Tile& tile, const CubicRows& rows, const float* weights,
                                                    float* blended) const
{
    const __m128 rowWeights = SseLanes::load(weights);
    const int32_t lastColumn = srcWidth_ - 1;
    const auto blendNext = [&](ptrdiff_t column) {
        const ptrdiff_t offset = column * kRgbaChannels;
        SseLanes::store(blended, sampleBicubicRgba([&](int tap) { return rows[tap] + offset; }, rowWeights));
        blended += kRgbaChannels;
    };

    // Beyond the frame its edge columns repeat.
    int32_t x = tile.firstSource;
    for (; x < 0; ++x)
        blendNext(0);
    for (const int32_t end = std::min(tile.endSource, srcWidth_); x + kCacheLinePixels <= end; x += kCacheLinePixels) {
        for (const float* row : rows)
            prefetch(row + ptrdiff_t{x} * kRgbaChannels, kPrefetchBytes);
        for (int32_t i = 0; i < kCacheLinePixels; ++i)
            blendNext(x + i);
    }
    for (const int32_t end = tile.endSource; x < end; ++x)
        blendNext(std::min(x, lastColumn));
}

TALVO_PLEXA_INLINE void BicubicRowFilter::sampleColumns(const Tile& tile, const float* blended,
                                                        const PerPlane<float*>& dst) const
{
    // In copies, which the stores cannot alias.
    const auto sample = [blended, taps = firstTaps_.data(), weights = columnWeights_.data()](size_t x) {
        const float* first = blended + taps[x];
        return sampleBicubicRgba([first](int tap) { return first + tap * kRgbaChannels; },
                                 SseLanes::load(weights[x].data()));
    };
    const auto [red, green, blue] = dst;
    const size_t end = tile.endColumn;

    size_t x = tile.firstColumn;
    for (; x + kLanes <= end; x += kLanes) {
        __m128 a = sample(x), b = sample(x + 1), c = sample(x + 2), d = sample(x + 3);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        SseLanes::store(red + x, a);
        SseLanes::store(green + x, b);
        SseLanes::store(blue + x, c);
    }
    for (; x < end; ++x) {
        const __m128 pixel = sample(x);
        red[x] = pixel[0];
        green[x] = pixel[1];
        blue[x] = pixel[2];
    }
}

} // namespace talvo_plexa
