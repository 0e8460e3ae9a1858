// Lane types over which the decoders' row kernels are written once. Additions wrap, so that a damaged frame gives
// the same samples in every lane type.
//
// Each file that includes this gets private copies, made for its instruction set. For the same reason the kernels
// call nothing from the standard library.
#pragma once

#include "pipeline/lanes.h"

#include <cstddef>

namespace talvo_plexa {
namespace {

template <class T>
struct ScalarIntegers {
    using Sample = T;
    using Vector = T;
    using Tail = ScalarIntegers;
    using Wide = ScalarIntegers<int32_t>;
    using Floats = ScalarLanes;
    static constexpr int kWidth = 1;

    static Vector splat(int value) { return static_cast<T>(value); }
    static Vector load(const T* src) { return *src; }
    static void store(T* dst, Vector value) { *dst = value; }
    static void storeInterleaved(T* dst, Vector first, Vector second)
    {
        dst[0] = first;
        dst[1] = second;
    }
    /// The last lane of `before`, then all but the last of `value`.
    static Vector preceding(Vector before, Vector) { return before; }
    static Vector lookUp(const uint16_t* table, const int16_t* indices) { return static_cast<T>(table[*indices]); }

    static Vector add(Vector a, Vector b)
    {
        return static_cast<T>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
    static Vector subtract(Vector a, Vector b)
    {
        return static_cast<T>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static Vector shiftRight(Vector a, int bits) { return static_cast<T>(a >> bits); }

    // For 16-bit lanes only.

    static Vector clamp(int32_t value, int low, int high)
    {
        return splat(value < low ? low : value > high ? high : value);
    }
    /// Saturates the `Wide` vectors that `wideAt(lane)` gives for the lanes from `lane` on.
    static Vector narrow(auto wideAt) { return clamp(wideAt(0), INT16_MIN, INT16_MAX); }
    /// The same for values that fit 16 bits without a sign.
    static Vector narrowUnsigned(auto wideAt) { return splat(wideAt(0)); }
    /// A store past the caches, for which `dst` is aligned to the size of a `Vector`.
    static void stream(T* dst, Vector value) { *dst = value; }

    // For 32-bit lanes only. The conversions from float need a value in range.

    static Vector widen(const int16_t* src) { return *src; }
    static Vector loadPairSums(const int16_t* src) { return src[0] + src[1]; }
    static float toFloat(Vector value) { return static_cast<float>(value); }
    static Vector truncate(float value) { return static_cast<T>(value); }
    static Vector roundToEven(float value) { return static_cast<T>(__builtin_lrintf(value)); }
};

template <class T>
struct Sse2Integers {
    using Sample = T;
    using Vector = __m128i;
    using Tail = ScalarIntegers<T>;
    using Wide = Sse2Integers<int32_t>;
    using Floats = SseLanes;
    static constexpr int kWidth = sizeof(Vector) / sizeof(T);
    static constexpr bool kNarrow = sizeof(T) == sizeof(int16_t);

    static Vector splat(int value)
    {
        return kNarrow ? _mm_set1_epi16(static_cast<int16_t>(value)) : _mm_set1_epi32(value);
    }
    static Vector load(const T* src) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(src)); }
    static void store(T* dst, Vector value) { _mm_storeu_si128(reinterpret_cast<Vector*>(dst), value); }
    static void storeInterleaved(T* dst, Vector first, Vector second)
    {
        store(dst, kNarrow ? _mm_unpacklo_epi16(first, second) : _mm_unpacklo_epi32(first, second));
        store(dst + kWidth, kNarrow ? _mm_unpackhi_epi16(first, second) : _mm_unpackhi_epi32(first, second));
    }
    static Vector preceding(Vector before, Vector value)
    {
        return _mm_srli_si128(before, sizeof(Vector) - sizeof(T)) | _mm_slli_si128(value, sizeof(T));
    }
    static Vector lookUp(const uint16_t* table, const int16_t* indices)
    {
        const auto at = [=](int lane) { return static_cast<T>(table[indices[lane]]); };
        if constexpr (kNarrow)
            return _mm_setr_epi16(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
        else
            return _mm_setr_epi32(at(0), at(1), at(2), at(3));
    }

    static Vector add(Vector a, Vector b) { return kNarrow ? _mm_add_epi16(a, b) : _mm_add_epi32(a, b); }
    static Vector subtract(Vector a, Vector b) { return kNarrow ? _mm_sub_epi16(a, b) : _mm_sub_epi32(a, b); }
    static Vector shiftRight(Vector a, int bits) { return kNarrow ? _mm_srai_epi16(a, bits) : _mm_srai_epi32(a, bits); }

    static Vector clamp(Vector value, int low, int high)
    {
        return _mm_min_epi16(_mm_max_epi16(value, splat(low)), splat(high));
    }
    static Vector narrow(auto wideAt) { return _mm_packs_epi32(wideAt(0), wideAt(Wide::kWidth)); }
    static Vector narrowUnsigned(auto wideAt)
    {
        return narrow([=](int lane) { return Wide::add(wideAt(lane), Wide::splat(INT16_MIN)); }) ^ splat(INT16_MIN);
    }
    static void stream(T* dst, Vector value) { _mm_stream_si128(reinterpret_cast<Vector*>(dst), value); }

    static Vector widen(const int16_t* src)
    {
        const Vector samples = _mm_loadu_si64(src);
        return _mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16);
    }
    static Vector loadPairSums(const int16_t* src)
    {
        return _mm_madd_epi16(Sse2Integers<int16_t>::load(src), _mm_set1_epi16(1));
    }
    static __m128 toFloat(Vector value) { return _mm_cvtepi32_ps(value); }
    static Vector truncate(__m128 value) { return _mm_cvttps_epi32(value); }
    static Vector roundToEven(__m128 value) { return _mm_cvtps_epi32(value); }
};

#ifdef __SSSE3__
template <class T>
struct Ssse3Integers : Sse2Integers<T> {
    static __m128i preceding(__m128i before, __m128i value)
    {
        return _mm_alignr_epi8(value, before, sizeof(__m128i) - sizeof(T));
    }
};
#endif

#ifdef __SSE4_1__
template <class T>
struct Sse41Integers : Ssse3Integers<T> {
    static __m128i narrowUnsigned(auto wideAt)
    {
        return _mm_packus_epi32(wideAt(0), wideAt(Sse2Integers<int32_t>::kWidth));
    }
};
#endif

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

} // namespace
} // namespace talvo_plexa
