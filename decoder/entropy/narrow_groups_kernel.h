// The body of the vector decoders. Each file that includes it instantiates the back end of its instruction set.
#pragma once

#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/group_unpack_table.h"
#include "decoder/entropy/narrow_groups.h"

#include <immintrin.h>

namespace talvo_plexa {
namespace {

// An aligned load: `table` must lie on a 16-byte boundary, so the fields of `NarrowWidth` that are
// loaded here must keep their offsets at multiples of 16.
inline __m128i loadVector(const void* table)
{
    return _mm_load_si128(static_cast<const __m128i*>(table));
}

// Only declared, so that a back end whose specialisation is not enabled in the including file
// fails to compile.
template <GroupDecoding kBackEnd>
struct GroupsOf;

template <>
struct GroupsOf<GroupDecoding::Sse2> {
    /// The four magnitudes at the top of `window`.
    static __m128i unpack(uint64_t window, uint32_t width, const NarrowWidth& narrow)
    {
        // SSE2 has no shift that differs by lane, so products with powers of two do it. Lanes 0
        // and 1 both get the first two magnitudes, lanes 2 and 3 the others. At width 5, lane 1
        // times 2^5 loses the first magnitude, and the high half of a further product with 2^5 is
        // the second.
        const __m128i pairs = _mm_set_epi64x(static_cast<int64_t>(window << 2 * width), static_cast<int64_t>(window));
        const __m128i lanes = _mm_shuffle_epi32(_mm_srli_epi64(pairs, 48), _MM_SHUFFLE(2, 2, 0, 0));
        return _mm_mulhi_epu16(_mm_mullo_epi16(lanes, loadVector(narrow.alignInPair)), loadVector(narrow.extract));
    }

    static __m128i applySigns(__m128i values, __m128i signs)
    {
        // Minus one is all ones, so the exclusive or and the subtraction negate a lane. Lanes with
        // sign 0 are cleared, which also removes the bias they were given.
        const __m128i negative = _mm_srai_epi32(signs, 31);
        const __m128i zero = _mm_cmpeq_epi32(signs, _mm_setzero_si128());
        return _mm_andnot_si128(zero, _mm_sub_epi32(_mm_xor_si128(values, negative), negative));
    }

    static uint32_t countSigns(uint64_t, const NarrowWidth&, uint32_t zeroLanes)
    {
        return kGroupUnpackTable.signCount[zeroLanes];
    }
};

#ifdef __SSSE3__
template <>
struct GroupsOf<GroupDecoding::Ssse3> : GroupsOf<GroupDecoding::Sse2> {
    static __m128i unpack(uint64_t window, uint32_t, const NarrowWidth& narrow)
    {
        const __m128i lanes =
            _mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(window)), loadVector(narrow.gather));
        return _mm_mulhi_epu16(_mm_mullo_epi16(lanes, loadVector(narrow.alignInByte)), loadVector(narrow.extract));
    }

    static __m128i applySigns(__m128i values, __m128i signs) { return _mm_sign_epi32(values, signs); }
};
#endif

#ifdef __POPCNT__
template <>
struct GroupsOf<GroupDecoding::Ssse3Popcnt> : GroupsOf<GroupDecoding::Ssse3> {
    /// The next group cannot start before this is known, so it does not wait for the vector unit: adding ones to a
    /// magnitude's lower bits carries into its top bit unless they are all zero.
    static uint32_t countSigns(uint64_t window, const NarrowWidth& narrow, uint32_t)
    {
        // At width 3 the lower bits are 011: 010 + 011 = 101 sets the top bit, 000 + 011 does not,
        // and 100 has it from `window`. The sum is at most 110, so nothing carries into the
        // neighbouring magnitude.
        const uint64_t carries = (window & narrow.lowerBits) + narrow.lowerBits;
        return static_cast<uint32_t>(__builtin_popcountll((carries | window) & narrow.topBits));
    }
};
#endif

inline void storeGroup(int32_t* group, __m128i values)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(group), values);
}

inline void storeGroup(int16_t* group, __m128i values)
{
    // Packing saturates to 16 bits, as `saturate` does in the scalar path.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(group), _mm_packs_epi32(values, values));
}

/// A function from magnitudes to coefficients.
template <Scaling kScaling>
auto makeDequantiser(const Quantiser& quantiser)
{
    if constexpr (kScaling == Scaling::Float) {
        const __m128 factor = _mm_set1_ps(quantiser.factor);
        // Like `std::lrint`, the conversion follows the current rounding mode, which is to even by
        // default.
        return [=](__m128i magnitudes) { return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(magnitudes), factor)); };
    } else {
        const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(quantiser.shift));
        const __m128i bias = _mm_set1_epi32(static_cast<int>(quantiser.bias));
        const __m128i oddMask = _mm_set1_epi32(static_cast<int>(quantiser.oddMask));
        return [=](__m128i magnitudes) {
            return _mm_sub_epi32(_mm_add_epi32(_mm_sll_epi32(magnitudes, shift), bias), magnitudes & oddMask);
        };
    }
}

} // namespace

template <GroupDecoding kBackEnd, Scaling kScaling, class Sample>
void decodeGroupSimd(GroupCursor<Sample>& cursor, const Sample* lastGroup, const Quantiser& quantiser)
{
    using Groups = GroupsOf<kBackEnd>;
    // Of 57 real bits, 8 of code and 4 of signs leave 45, and the next group needs at most 32 + 8
    // = 40, so one load per group is enough.
    static_assert(kWindowBits - kWidthCodeBits - kGroupSize >= kGroupSize * kMaxNarrowWidth + kWidthCodeBits,
                  "what a group leaves of its window must hold the next group's magnitudes and width code");
    // A group's window starts behind its magnitudes.
    constexpr size_t kReachBytes = kGroupSize * kMaxNarrowWidth / 8 + sizeof(uint64_t);

    auto [data, dataBytes, position, width, group] = cursor;
    // A group that starts before `limit` loads 8 bytes from up to 4 bytes further on. With 100
    // bytes the limit is bit 704; with 12 or fewer it is 0 and the line decoder does all the work.
    const size_t limit = dataBytes > kReachBytes ? 8 * (dataBytes - kReachBytes) : 0;
    if (position >= limit)
        return;

    const auto dequantise = makeDequantiser<kScaling>(quantiser);
    uint64_t window = loadWindow(data, position);
    // The subtraction is unsigned, so one comparison ends the loop for a width of 0 as well as for
    // those above 8.
    for (; group < lastGroup && width - 1 < kMaxNarrowWidth && position < limit; group += kGroupSize) {
        const NarrowWidth& narrow = kGroupUnpackTable.widths[width];
        const uint32_t magnitudeBits = kGroupSize * width;
        const WidthCode& code = narrow.codes[window << magnitudeBits >> (64 - kWidthCodeBits)];
        // Nothing of this group has been consumed yet, so the line decoder can take it whole.
        if (code.length == 0)
            break;

        const __m128i magnitudes = Groups::unpack(window, width, narrow);
        const auto zeroLanes =
            static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(magnitudes, _mm_setzero_si128()))));
        const uint32_t signCount = Groups::countSigns(window, narrow, zeroLanes);

        // Loading from where the magnitudes end, not where the signs do, lets the load overlap the counting.
        const uint64_t signBits = loadWindow(data, position + magnitudeBits) << code.length;
        // The four bits may run into the next group; the table heeds only as many as there are
        // lanes that are not zero.
        const __m128i signs = loadVector(kGroupUnpackTable.signs[zeroLanes][signBits >> (64 - kGroupSize)]);
        position += magnitudeBits + code.length + signCount;
        window = signBits << signCount;
        width = code.nextWidth;
        storeGroup(group, Groups::applySigns(dequantise(magnitudes), signs));
    }
    // The loop ran on copies, so each way out of it must come through here.
    cursor.position = position;
    cursor.width = width;
    cursor.group = group;
}

} // namespace talvo_plexa
