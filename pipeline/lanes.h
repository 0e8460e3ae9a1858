// Lane types, over which a float kernel is written once and instantiated per instruction set:
//
//     template <class Lanes>
//     void scaleRow(const float* src, float* dst, int width, float gain)
//     {
//         for (int x = 0; x < width; x += Lanes::kWidth)
//             Lanes::store(dst + x, Lanes::load(src + x) * Lanes::splat(gain));
//     }
//
// `Float` has the arithmetic operators. Every operation gives the same bits in every lane type, NaN included, and no
// load or store needs alignment. `AvxLanes` exists only in files compiled for AVX.
#pragma once

#include <cstdint>
#include <immintrin.h>

/// For helpers shared with files compiled for a wider instruction set: a copy that stayed out of line there could be
/// the one that the linker gives to the baseline.
#define TALVO_PLEXA_INLINE [[gnu::always_inline]] inline

namespace talvo_plexa {

struct ScalarLanes {
    using Float = float;
    using Mask = bool;
    static constexpr int kWidth = 1;

    TALVO_PLEXA_INLINE static Float splat(float value) { return value; }
    TALVO_PLEXA_INLINE static Float load(const float* src) { return *src; }
    TALVO_PLEXA_INLINE static Float load(const uint16_t* src) { return *src; }
    TALVO_PLEXA_INLINE static void store(float* dst, Float value) { *dst = value; }
    /// A store past the caches. Unlike any other, it needs `dst` aligned to the size of a `Float`.
    TALVO_PLEXA_INLINE static void stream(float* dst, Float value) { *dst = value; }

    /// Both answer `b` when either operand is NaN.
    TALVO_PLEXA_INLINE static Float min(Float a, Float b) { return a < b ? a : b; }
    TALVO_PLEXA_INLINE static Float max(Float a, Float b) { return a > b ? a : b; }
    TALVO_PLEXA_INLINE static Float abs(Float a) { return __builtin_fabsf(a); }

    TALVO_PLEXA_INLINE static Mask less(Float a, Float b) { return a < b; }
    TALVO_PLEXA_INLINE static Mask lessEqual(Float a, Float b) { return a <= b; }
    TALVO_PLEXA_INLINE static Mask both(Mask a, Mask b) { return a && b; }
    TALVO_PLEXA_INLINE static bool all(Mask mask) { return mask; }
    TALVO_PLEXA_INLINE static Float select(Mask mask, Float ifSet, Float ifClear) { return mask ? ifSet : ifClear; }

    /// The even and the odd elements of the sequence `a`, `b`.
    TALVO_PLEXA_INLINE static Float evens(Float a, Float) { return a; }
    TALVO_PLEXA_INLINE static Float odds(Float, Float b) { return b; }

    /// Stores 2 x `kWidth` values, alternately from `even` and `odd`.
    TALVO_PLEXA_INLINE static void storeInterleaved(float* dst, Float even, Float odd)
    {
        dst[0] = even;
        dst[1] = odd;
    }
};

struct SseLanes {
    using Float = __m128;
    using Mask = __m128;
    static constexpr int kWidth = 4;

    TALVO_PLEXA_INLINE static Float splat(float value) { return _mm_set1_ps(value); }
    TALVO_PLEXA_INLINE static Float load(const float* src) { return _mm_loadu_ps(src); }
    TALVO_PLEXA_INLINE static Float load(const uint16_t* src)
    {
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_loadu_si64(src), _mm_setzero_si128()));
    }
    TALVO_PLEXA_INLINE static void store(float* dst, Float value) { _mm_storeu_ps(dst, value); }
    TALVO_PLEXA_INLINE static void stream(float* dst, Float value) { _mm_stream_ps(dst, value); }

    TALVO_PLEXA_INLINE static Float min(Float a, Float b) { return _mm_min_ps(a, b); }
    TALVO_PLEXA_INLINE static Float max(Float a, Float b) { return _mm_max_ps(a, b); }
    TALVO_PLEXA_INLINE static Float abs(Float a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }

    TALVO_PLEXA_INLINE static Mask less(Float a, Float b) { return _mm_cmplt_ps(a, b); }
    TALVO_PLEXA_INLINE static Mask lessEqual(Float a, Float b) { return _mm_cmple_ps(a, b); }
    TALVO_PLEXA_INLINE static Mask both(Mask a, Mask b) { return _mm_and_ps(a, b); }
    TALVO_PLEXA_INLINE static bool all(Mask mask) { return _mm_movemask_ps(mask) == 0xF; }
    TALVO_PLEXA_INLINE static Float select(Mask mask, Float ifSet, Float ifClear)
    {
        return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, ifClear));
    }

    TALVO_PLEXA_INLINE static Float evens(Float a, Float b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }
    TALVO_PLEXA_INLINE static Float odds(Float a, Float b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }

    TALVO_PLEXA_INLINE static void storeInterleaved(float* dst, Float even, Float odd)
    {
        store(dst, _mm_unpacklo_ps(even, odd));
        store(dst + kWidth, _mm_unpackhi_ps(even, odd));
    }
};

#ifdef __AVX__
struct AvxLanes {
    using Float = __m256;
    using Mask = __m256;
    static constexpr int kWidth = 8;

    TALVO_PLEXA_INLINE static Float splat(float value) { return _mm256_set1_ps(value); }
    TALVO_PLEXA_INLINE static Float load(const float* src) { return _mm256_loadu_ps(src); }
    TALVO_PLEXA_INLINE static Float load(const uint16_t* src)
    {
        return _mm256_set_m128(SseLanes::load(src + SseLanes::kWidth), SseLanes::load(src));
    }
    TALVO_PLEXA_INLINE static void store(float* dst, Float value) { _mm256_storeu_ps(dst, value); }
    TALVO_PLEXA_INLINE static void stream(float* dst, Float value) { _mm256_stream_ps(dst, value); }

    TALVO_PLEXA_INLINE static Float min(Float a, Float b) { return _mm256_min_ps(a, b); }
    TALVO_PLEXA_INLINE static Float max(Float a, Float b) { return _mm256_max_ps(a, b); }
    TALVO_PLEXA_INLINE static Float abs(Float a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }

    TALVO_PLEXA_INLINE static Mask less(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    TALVO_PLEXA_INLINE static Mask lessEqual(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    TALVO_PLEXA_INLINE static Mask both(Mask a, Mask b) { return _mm256_and_ps(a, b); }
    TALVO_PLEXA_INLINE static bool all(Mask mask) { return _mm256_movemask_ps(mask) == 0xFF; }
    TALVO_PLEXA_INLINE static Float select(Mask mask, Float ifSet, Float ifClear)
    {
        // Not the blend instruction: without AVX2, g++ turns that into scalar branches.
        return _mm256_or_ps(_mm256_and_ps(mask, ifSet), _mm256_andnot_ps(mask, ifClear));
    }

    TALVO_PLEXA_INLINE static Float evens(Float a, Float b)
    {
        return _mm256_shuffle_ps(lowHalves(a, b), highHalves(a, b), _MM_SHUFFLE(2, 0, 2, 0));
    }
    TALVO_PLEXA_INLINE static Float odds(Float a, Float b)
    {
        return _mm256_shuffle_ps(lowHalves(a, b), highHalves(a, b), _MM_SHUFFLE(3, 1, 3, 1));
    }

    TALVO_PLEXA_INLINE static void storeInterleaved(float* dst, Float even, Float odd)
    {
        const Float low = _mm256_unpacklo_ps(even, odd);
        const Float high = _mm256_unpackhi_ps(even, odd);
        store(dst, lowHalves(low, high));
        store(dst + kWidth, highHalves(low, high));
    }

private:
    TALVO_PLEXA_INLINE static Float lowHalves(Float a, Float b) { return _mm256_permute2f128_ps(a, b, 0x20); }
    TALVO_PLEXA_INLINE static Float highHalves(Float a, Float b) { return _mm256_permute2f128_ps(a, b, 0x31); }
};
#endif

} // namespace talvo_plexa
