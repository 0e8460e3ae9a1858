// Lane types over which the decoders' row kernels are written once. Additions wrap, so that a damaged frame gives
// the same samples in every lane type. Whatever mentions floats, or converts between sizes, is for 32-bit lanes only.
#pragma once

#include "pipeline/cpu_features.h"
#include "pipeline/lanes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace talvo_plexa {

template <class Sample>
struct ScalarIntegers {
    using Vector = Sample;
    using Floats = ScalarLanes;
    using Tail = ScalarIntegers;
    static constexpr int kWidth = 1;

    static Vector splat(int value) { return static_cast<Sample>(value); }
    template <class Source>
    static Vector load(const Source* src)
    {
        return *src;
    }
    static void store(Sample* dst, Vector value) { *dst = value; }
    static void storeInterleaved(Sample* dst, Vector even, Vector odd)
    {
        dst[0] = even;
        dst[1] = odd;
    }

    static Vector add(Vector a, Vector b)
    {
        return static_cast<Sample>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
    static Vector subtract(Vector a, Vector b)
    {
        return static_cast<Sample>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static Vector shiftRight(Vector a, int bits) { return static_cast<Sample>(a >> bits); }

    /// The sum of each two neighbours in `src`.
    static Vector loadPairSums(const int16_t* src) { return src[0] + src[1]; }
    /// Stores the value clamped to -`limit` .. `limit` - 1.
    static void storeClamped(int16_t* dst, Vector value, int limit)
    {
        *dst = static_cast<int16_t>(std::clamp(value, -limit, limit - 1));
    }
    /// Stores the value plus 2^15, clamped.
    static void storeBiased(uint16_t* dst, Vector value)
    {
        *dst = static_cast<uint16_t>(std::clamp(value, INT16_MIN, INT16_MAX) - INT16_MIN);
    }

    // The two conversions from float need a value in range.
    static float toFloat(Vector value) { return static_cast<float>(value); }
    static Vector truncate(float value) { return static_cast<Sample>(value); }
    static Vector roundToEven(float value) { return static_cast<Sample>(std::lrint(value)); }
};

template <class Sample>
struct SseIntegers {
    using Vector = __m128i;
    using Floats = SseLanes;
    using Tail = ScalarIntegers<Sample>;
    static constexpr int kWidth = sizeof(Vector) / sizeof(Sample);
    static constexpr bool kNarrow = std::is_same_v<Sample, int16_t>;

    static Vector splat(int value)
    {
        return kNarrow ? _mm_set1_epi16(static_cast<int16_t>(value)) : _mm_set1_epi32(value);
    }
    static Vector load(const Sample* src) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(src)); }
    static Vector load(const int16_t* src) requires(!kNarrow)
    {
        const Vector samples = _mm_loadu_si64(src);
        return _mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16);
    }
    static void store(Sample* dst, Vector value) { _mm_storeu_si128(reinterpret_cast<Vector*>(dst), value); }
    static void storeInterleaved(Sample* dst, Vector even, Vector odd)
    {
        store(dst, kNarrow ? _mm_unpacklo_epi16(even, odd) : _mm_unpacklo_epi32(even, odd));
        store(dst + kWidth, kNarrow ? _mm_unpackhi_epi16(even, odd) : _mm_unpackhi_epi32(even, odd));
    }

    static Vector add(Vector a, Vector b) { return kNarrow ? _mm_add_epi16(a, b) : _mm_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return kNarrow ? _mm_sub_epi16(a, b) : _mm_sub_epi32(a, b); }
    static Vector shiftRight(Vector a, int bits) { return kNarrow ? _mm_srai_epi16(a, bits) : _mm_srai_epi32(a, bits); }

    static Vector loadPairSums(const int16_t* src)
    {
        return _mm_madd_epi16(SseIntegers<int16_t>::load(src), _mm_set1_epi16(1));
    }
    static void storeClamped(int16_t* dst, Vector value, int limit)
    {
        const Vector raised = _mm_max_epi16(_mm_packs_epi32(value, value), SseIntegers<int16_t>::splat(-limit));
        _mm_storeu_si64(dst, _mm_min_epi16(raised, SseIntegers<int16_t>::splat(limit - 1)));
    }
    static void storeBiased(uint16_t* dst, Vector value)
    {
        _mm_storeu_si64(dst, _mm_xor_si128(_mm_packs_epi32(value, value), _mm_set1_epi16(INT16_MIN)));
    }

    static __m128 toFloat(Vector value) { return _mm_cvtepi32_ps(value); }
    static Vector truncate(__m128 value) { return _mm_cvttps_epi32(value); }
    static Vector roundToEven(__m128 value) { return _mm_cvtps_epi32(value); }
};

/// Whether kernels that are chosen now are the vector ones.
inline bool useSseIntegers()
{
    return bestInstructionSet() >= InstructionSet::Sse2;
}

/// Calls `body(lanes, x)` for the columns `first` to `end` - 1: with `Lanes` while whole vectors fit, then with single
/// lanes. Only the type of `lanes` matters.
template <class Lanes, class Body>
[[gnu::flatten]] inline void forEachColumn(int first, int end, Body body)
{
    std::ptrdiff_t x = first;
    for (; x + Lanes::kWidth <= end; x += Lanes::kWidth)
        body(Lanes{}, x);
    for (; x < end; ++x)
        body(typename Lanes::Tail{}, x);
}

} // namespace talvo_plexa
