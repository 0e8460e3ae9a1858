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

/// The pixels that a blender makes at a time, a cache line of RGBA.
constexpr int32_t kBlockPixels = kCacheLineBytes / sizeof(SseLanes::Float);
/// Rows are asked for this far ahead of the blending.
constexpr size_t kPrefetchPixels = 128;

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

/// Blends four rows of packed RGBA pixels into one.
class RgbaBlender {
public:
    RgbaBlender(const CubicRows& rows, const float* weights) : rows_(rows), weights_(SseLanes::load(weights)) {}

    TALVO_PLEXA_INLINE __m128 pixel(ptrdiff_t column) const
    {
        const ptrdiff_t offset = column * kRgbaChannels;
        return sampleBicubicRgba([&](int tap) { return rows_[tap] + offset; }, weights_);
    }

    TALVO_PLEXA_INLINE void blendBlock(ptrdiff_t column, float* blended) const
    {
        for (const float* row : rows_)
            prefetch(row + column * kRgbaChannels, kPrefetchPixels * sizeof(__m128));
        for (int32_t i = 0; i < kBlockPixels; ++i)
            SseLanes::store(blended + i * kRgbaChannels, pixel(column + i));
    }

private:
    CubicRows rows_;
    __m128 weights_;
};

/// Blends four rows of three planes into one row of RGBA pixels, which are those that the packed rows would give: the
/// same products, summed in the same order, and alpha zero.
template <class Sample>
class PlanarBlender {
    static_assert(kBlockPixels == SseLanes::kWidth);

public:
    PlanarBlender(const PlanarCubicRows<Sample>& rows, const float* weights) : rows_(rows), weights_(weights) {}

    TALVO_PLEXA_INLINE __m128 pixel(ptrdiff_t column) const
    {
        return _mm_setr_ps(blend<ScalarLanes>(0, column), blend<ScalarLanes>(1, column), blend<ScalarLanes>(2, column),
                           0.0f);
    }

    TALVO_PLEXA_INLINE void blendBlock(ptrdiff_t column, float* blended) const
    {
        // Once for each cache line of the planes.
        if (column % (kCacheLineBytes / sizeof(Sample)) < kBlockPixels) {
            for (const PerPlane<const Sample*>& row : rows_.rows) {
                for (const Sample* plane : row)
                    prefetch(plane + column, kPrefetchPixels * sizeof(Sample));
            }
        }
        __m128 red = blend<SseLanes>(0, column), green = blend<SseLanes>(1, column);
        __m128 blue = blend<SseLanes>(2, column), alpha = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(red, green, blue, alpha);
        SseLanes::store(blended, red);
        SseLanes::store(blended + kRgbaChannels, green);
        SseLanes::store(blended + 2 * kRgbaChannels, blue);
        SseLanes::store(blended + 3 * kRgbaChannels, alpha);
    }

private:
    template <class Lanes>
    TALVO_PLEXA_INLINE typename Lanes::Float blend(uint32_t plane, ptrdiff_t column) const
    {
        const auto tap = [&](int32_t index) {
            return loadNormalised<Lanes>(rows_.rows[index][plane] + column, rows_.levels) *
                   Lanes::splat(weights_[index]);
        };
        return tap(0) + tap(1) + tap(2) + tap(3);
    }

    const PlanarCubicRows<Sample>& rows_;
    const float* weights_;
};

RgbaBlender blenderOf(const CubicRows& rows, const float* weights)
{
    return {rows, weights};
}

template <class Sample>
PlanarBlender<Sample> blenderOf(const PlanarCubicRows<Sample>& rows, const float* weights)
{
    return {rows, weights};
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

template <class Rows>
void BicubicRowFilter::run(const Rows& rows, const std::array<float, kCubicTaps>& weights,
                           const PerPlane<float*>& dst) const
{
    alignas(SseLanes::Float) float blended[kMaxTileSpan * kRgbaChannels];
    const auto blender = blenderOf(rows, weights.data());
    for (const Tile& tile : tiles_) {
        blendRows(tile, blender, blended);
        sampleColumns(tile, blended, dst);
    }
}

template void BicubicRowFilter::run(const CubicRows&, const std::array<float, kCubicTaps>&,
                                    const PerPlane<float*>&) const;
template void BicubicRowFilter::run(const PlanarCubicRows<float>&, const std::array<float, kCubicTaps>&,
                                    const PerPlane<float*>&) const;
template void BicubicRowFilter::run(const PlanarCubicRows<uint16_t>&, const std::array<float, kCubicTaps>&,
                                    const PerPlane<float*>&) const;

template <class Blender>
TALVO_PLEXA_INLINE void BicubicRowFilter::blendRows(const Tile& tile, const Blender& blender, float* blended) const
{
    const auto blendNext = [&](ptrdiff_t column) {
        SseLanes::store(blended, blender.pixel(column));
        blended += kRgbaChannels;
    };

    // Beyond the frame its edge columns repeat.
    int32_t x = tile.firstSource;
    for (; x < 0; ++x)
        blendNext(0);
    for (const int32_t end = std::min(tile.endSource, srcWidth_); x + kBlockPixels <= end; x += kBlockPixels) {
        blender.blendBlock(x, blended);
        blended += kBlockPixels * kRgbaChannels;
    }
    for (const int32_t end = tile.endSource, lastColumn = srcWidth_ - 1; x < end; ++x)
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
