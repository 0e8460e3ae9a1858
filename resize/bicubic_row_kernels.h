// The bicubic's row filter, instantiated for each instruction set in a file compiled for that set.
#pragma once

#include "pipeline/cpu_features.h"
#include "pipeline/prefetch.h"
#include "resize/bicubic_row_filter.h"

namespace talvo_plexa {
// Internal linkage: a copy compiled for a wider set must not stand in for the baseline's.
namespace {

template <InstructionSet>
struct LanesOf {
    using Type = SseLanes;
};
#ifdef __AVX__
template <>
struct LanesOf<InstructionSet::Avx> {
    using Type = AvxLanes;
};
#endif

/// The most source columns under the taps of a tile.
constexpr int32_t kMaxTileSpan = 64;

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

/// Blends four rows of packed RGBA pixels into one, a cache line at a time.
class RgbaBlender {
public:
    using Lanes = SseLanes;
    template <class>
    static constexpr int32_t kBlockPixels = kCacheLineBytes / sizeof(__m128);

    RgbaBlender(const CubicRows& rows, const float* weights) : rows_(rows), weights_(SseLanes::load(weights)) {}

    TALVO_PLEXA_INLINE __m128 pixel(ptrdiff_t column) const
    {
        const ptrdiff_t offset = column * kRgbaChannels;
        return sampleBicubicRgba([&](int tap) { return rows_[tap] + offset; }, weights_);
    }

    template <class>
    TALVO_PLEXA_INLINE void blendBlock(ptrdiff_t column, float* blended) const
    {
        for (const float* row : rows_)
            prefetch(row + column * kRgbaChannels, kPrefetchPixels * sizeof(__m128));
        for (int32_t i = 0; i < kBlockPixels<SseLanes>; ++i)
            SseLanes::store(blended + i * kRgbaChannels, pixel(column + i));
    }

private:
    CubicRows rows_;
    __m128 weights_;
};

/// Blends four rows of three planes into one row of RGBA pixels, which are those that the packed rows would give: the
/// same products, summed in the same order, and alpha zero.
template <class WideLanes, class Sample>
class PlanarBlender {
public:
    using Lanes = WideLanes;
    template <class BlockLanes>
    static constexpr int32_t kBlockPixels = BlockLanes::kWidth;

    PlanarBlender(const PlanarCubicRows<Sample>& rows, const float* weights) : rows_(rows), weights_(weights) {}

    TALVO_PLEXA_INLINE __m128 pixel(ptrdiff_t column) const
    {
        return _mm_setr_ps(blend<ScalarLanes>(0, column), blend<ScalarLanes>(1, column), blend<ScalarLanes>(2, column),
                           0.0f);
    }

    template <class BlockLanes>
    TALVO_PLEXA_INLINE void blendBlock(ptrdiff_t column, float* blended) const
    {
        // Once for each cache line of the planes.
        if (column % (kCacheLineBytes / sizeof(Sample)) < BlockLanes::kWidth) {
            for (const PerPlane<const Sample*>& row : rows_.rows) {
                for (const Sample* plane : row)
                    prefetch(plane + column, kPrefetchPixels * sizeof(Sample));
            }
        }
        auto red = blend<BlockLanes>(0, column), green = blend<BlockLanes>(1, column);
        auto blue = blend<BlockLanes>(2, column), alpha = BlockLanes::splat(0.0f);
        if constexpr (BlockLanes::kWidth == SseLanes::kWidth) {
            _MM_TRANSPOSE4_PS(red, green, blue, alpha);
            SseLanes::store(blended, red);
            SseLanes::store(blended + kRgbaChannels, green);
            SseLanes::store(blended + 2 * kRgbaChannels, blue);
            SseLanes::store(blended + 3 * kRgbaChannels, alpha);
        } else {
            storeTransposed(red, green, blue, alpha, blended);
        }
    }

private:
    template <class BlockLanes>
    TALVO_PLEXA_INLINE typename BlockLanes::Float blend(uint32_t plane, ptrdiff_t column) const
    {
        const auto tap = [&](int32_t index) {
            return loadNormalised<BlockLanes>(rows_.rows[index][plane] + column, rows_.levels) *
                   BlockLanes::splat(weights_[index]);
        };
        return tap(0) + tap(1) + tap(2) + tap(3);
    }

#ifdef __AVX__
    /// Eight pixels from four planes of them: each half of a register transposes as an SSE one would.
    TALVO_PLEXA_INLINE static void storeTransposed(__m256 red, __m256 green, __m256 blue, __m256 alpha, float* blended)
    {
        const __m256 redGreenLow = _mm256_unpacklo_ps(red, green), blueAlphaLow = _mm256_unpacklo_ps(blue, alpha);
        const __m256 redGreenHigh = _mm256_unpackhi_ps(red, green), blueAlphaHigh = _mm256_unpackhi_ps(blue, alpha);
        const __m256 first = _mm256_shuffle_ps(redGreenLow, blueAlphaLow, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 second = _mm256_shuffle_ps(redGreenLow, blueAlphaLow, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 third = _mm256_shuffle_ps(redGreenHigh, blueAlphaHigh, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 fourth = _mm256_shuffle_ps(redGreenHigh, blueAlphaHigh, _MM_SHUFFLE(3, 2, 3, 2));
        // Pixels 0 to 3 lie in the low halves, 4 to 7 in the high ones.
        _mm256_storeu_ps(blended, _mm256_permute2f128_ps(first, second, 0x20));
        _mm256_storeu_ps(blended + 2 * kRgbaChannels, _mm256_permute2f128_ps(third, fourth, 0x20));
        _mm256_storeu_ps(blended + 4 * kRgbaChannels, _mm256_permute2f128_ps(first, second, 0x31));
        _mm256_storeu_ps(blended + 6 * kRgbaChannels, _mm256_permute2f128_ps(third, fourth, 0x31));
    }
#endif

    const PlanarCubicRows<Sample>& rows_;
    const float* weights_;
};

template <class Lanes>
RgbaBlender blenderOf(const CubicRows& rows, const float* weights)
{
    return {rows, weights};
}

template <class Lanes, class Sample>
PlanarBlender<Lanes, Sample> blenderOf(const PlanarCubicRows<Sample>& rows, const float* weights)
{
    return {rows, weights};
}

/// Blends the source columns under a tile's taps, in wide blocks, then in SSE ones, then one at a time.
template <class Blender>
TALVO_PLEXA_INLINE void blendRows(const BicubicRowFilter::Tile& tile, int32_t srcWidth, const Blender& blender,
                                  float* blended)
{
    const auto blendNext = [&](ptrdiff_t column) {
        SseLanes::store(blended, blender.pixel(column));
        blended += kRgbaChannels;
    };
    const auto blendBlocks = [&]<class BlockLanes>(int32_t& x, int32_t end) {
        constexpr int32_t kPixels = Blender::template kBlockPixels<BlockLanes>;
        for (; x + kPixels <= end; x += kPixels) {
            blender.template blendBlock<BlockLanes>(x, blended);
            blended += kPixels * kRgbaChannels;
        }
    };

    // Beyond the frame its edge columns repeat.
    int32_t x = tile.firstSource;
    for (; x < 0; ++x)
        blendNext(0);
    const int32_t end = std::min(tile.endSource, srcWidth);
    blendBlocks.template operator()<typename Blender::Lanes>(x, end);
    if constexpr (!std::is_same_v<typename Blender::Lanes, SseLanes>)
        blendBlocks.template operator()<SseLanes>(x, end);
    for (const int32_t lastColumn = srcWidth - 1; x < tile.endSource; ++x)
        blendNext(std::min(x, lastColumn));
}

#ifdef __AVX__
/// Samples two columns at once, one in each half of a register, with the products and sums of `sampleBicubicRgba`.
template <class PixelsAt>
TALVO_PLEXA_INLINE __m256 sampleBicubicRgbaPair(PixelsAt pixels, __m256 weights)
{
    const auto tap = [&]<int Index>() {
        const auto [low, high] = pixels(Index);
        return _mm256_loadu2_m128(high, low) * _mm256_permute_ps(weights, _MM_SHUFFLE(Index, Index, Index, Index));
    };
    return tap.template operator()<0>() + tap.template operator()<1>() + tap.template operator()<2>() +
           tap.template operator()<3>();
}
#endif

/// Samples the blended pixels under each column's taps, and writes the columns to the three planes.
template <class Lanes>
TALVO_PLEXA_INLINE void sampleColumns(const BicubicRowFilter::Tile& tile, const float* blended, const uint32_t* taps,
                                      const std::array<float, kCubicTaps>* weights, const PerPlane<float*>& dst)
{
    // In copies, which the stores cannot alias.
    const auto sample = [blended, taps, weights](size_t x) {
        const float* first = blended + taps[x];
        return sampleBicubicRgba([first](int tap) { return first + tap * kRgbaChannels; },
                                 SseLanes::load(weights[x].data()));
    };
    const auto [red, green, blue] = dst;
    const size_t end = tile.endColumn;
    size_t x = tile.firstColumn;

#ifdef __AVX__
    if constexpr (Lanes::kWidth == AvxLanes::kWidth) {
        const auto samplePair = [blended, taps, weights](size_t column) {
            const float* low = blended + taps[column];
            const float* high = blended + taps[column + 1];
            return sampleBicubicRgbaPair(
                [low, high](int tap) {
                    return std::pair{low + tap * kRgbaChannels, high + tap * kRgbaChannels};
                },
                _mm256_loadu_ps(weights[column].data()));
        };
        for (; x + AvxLanes::kWidth <= end; x += AvxLanes::kWidth) {
            const __m256 first = samplePair(x), second = samplePair(x + 2);
            const __m256 third = samplePair(x + 4), fourth = samplePair(x + 6);
            // Each half then holds four consecutive columns, which transpose as an SSE register would.
            const __m256 a = _mm256_permute2f128_ps(first, third, 0x20), b = _mm256_permute2f128_ps(first, third, 0x31);
            const __m256 c = _mm256_permute2f128_ps(second, fourth, 0x20);
            const __m256 d = _mm256_permute2f128_ps(second, fourth, 0x31);
            const __m256 redGreenLow = _mm256_unpacklo_ps(a, b), redGreenHigh = _mm256_unpacklo_ps(c, d);
            const __m256 blueLow = _mm256_unpackhi_ps(a, b), blueHigh = _mm256_unpackhi_ps(c, d);
            _mm256_storeu_ps(red + x, _mm256_shuffle_ps(redGreenLow, redGreenHigh, _MM_SHUFFLE(1, 0, 1, 0)));
            _mm256_storeu_ps(green + x, _mm256_shuffle_ps(redGreenLow, redGreenHigh, _MM_SHUFFLE(3, 2, 3, 2)));
            _mm256_storeu_ps(blue + x, _mm256_shuffle_ps(blueLow, blueHigh, _MM_SHUFFLE(1, 0, 1, 0)));
        }
    }
#endif
    for (; x + SseLanes::kWidth <= end; x += SseLanes::kWidth) {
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

} // namespace

template <InstructionSet Set, class Rows>
void BicubicRowFilter::run(const Rows& rows, const std::array<float, kCubicTaps>& weights,
                           const PerPlane<float*>& dst) const
{
    alignas(SseLanes::Float) float blended[kMaxTileSpan * kRgbaChannels];
    using Lanes = typename LanesOf<Set>::Type;
    const auto blender = blenderOf<Lanes>(rows, weights.data());
    for (const Tile& tile : tiles_) {
        blendRows(tile, srcWidth_, blender, blended);
        sampleColumns<typename decltype(blender)::Lanes>(tile, blended, firstTaps_.data(), columnWeights_.data(), dst);
    }
}

} // namespace talvo_plexa
