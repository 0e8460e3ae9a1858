// How pixels travel between the readers, the stages and the writers on the CPU: as floats with black at 0 and white
// at 1, four to an SSE2 vector or one at a time. What both forms compute alike is a template over `Float4` and `float`.
#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/lanes.h"

#include <array>
#include <bit>
#include <span>

namespace talvo_plexa {

// Both have the arithmetic operators, also with a scalar on either side; a comparison gives a mask for `?:`.
using Float4 = SseLanes::Float;
using Word4 [[gnu::vector_size(16)]] = uint32_t;

/// Red, green and blue, or Y, Cb and Cr.
template <class Value>
using Rgb = std::array<Value, 3>;

using Pixel = Rgb<float>;
/// Lane i of each vector is pixel i.
using PixelBlock = Rgb<Float4>;

constexpr uint32_t kBlockPixels = 4;
/// Lines are converted in groups of two blocks. The pixels after the last whole group are the remainder.
constexpr uint32_t kGroupPixels = 8;
/// Few enough for the first-level cache, and a whole number of every format's packing unit.
constexpr uint32_t kMaxRunPixels = 192;
constexpr uint32_t kMaxRunBlocks = kMaxRunPixels / kBlockPixels;

/// Consecutive groups of a line, `kMaxRunPixels` at most, which go through each step of a conversion together.
using PixelRun = std::span<PixelBlock>;
using ConstPixelRun = std::span<const PixelBlock>;

// Lanes are signed integers to these conversions.
inline Float4 toFloat(Word4 values)
{
    return _mm_cvtepi32_ps(__m128i(values));
}
inline float toFloat(uint32_t value)
{
    return static_cast<float>(value);
}
inline Word4 truncate(Float4 values)
{
    return Word4(_mm_cvttps_epi32(values));
}
inline Word4 roundToEven(Float4 values)
{
    return Word4(_mm_cvtps_epi32(values));
}

/// NaN becomes `low`.
inline Float4 clampTo(Float4 values, float low, float high)
{
    return SseLanes::min(SseLanes::max(values, SseLanes::splat(low)), SseLanes::splat(high));
}
inline float clampTo(float value, float low, float high)
{
    return ScalarLanes::min(ScalarLanes::max(value, low), high);
}

/// Between big-endian words and the processor's own.
inline Word4 swapBytes(Word4 words)
{
    const __m128i halvesSwapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(__m128i(words), 0xB1), 0xB1);
    return Word4(_mm_slli_epi16(halvesSwapped, 8) | _mm_srli_epi16(halvesSwapped, 8));
}
inline uint32_t swapBytes(uint32_t word)
{
    return __builtin_bswap32(word);
}

/// Lane `A` of `a` twice, then lane `B` of `b` twice.
template <int A, int B>
Float4 repeatLanes(Float4 a, Float4 b)
{
    return _mm_shuffle_ps(a, b, _MM_SHUFFLE(B, B, A, A));
}

/// Lane `A` of `a`, lane `B` of `b`, and so on.
template <int A, int B, int C, int D>
Float4 pickLanes(Float4 a, Float4 b, Float4 c, Float4 d)
{
    return SseLanes::evens(repeatLanes<A, B>(a, b), repeatLanes<C, D>(c, d));
}

/// The results of `function` for the channels 0, 1 and 2.
template <class Function>
TALVO_PLEXA_INLINE auto perChannel(Function function)
{
    return std::array{function(0), function(1), function(2)};
}

template <class Value>
TALVO_PLEXA_INLINE Value weightedSum(const Pixel& weights, const Rgb<Value>& pixel)
{
    return weights[0] * pixel[0] + weights[1] * pixel[1] + weights[2] * pixel[2];
}

template <class Value>
TALVO_PLEXA_INLINE Rgb<Value> multiply(const Matrix33& m, const Rgb<Value>& pixel)
{
    return perChannel([&](int row) { return weightedSum({m[3 * row], m[3 * row + 1], m[3 * row + 2]}, pixel); });
}

} // namespace talvo_plexa
