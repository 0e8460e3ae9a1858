#pragma once

#include "colorconv/pixel_block.h"

namespace talvo_plexa {

/// From the exponent fields of four floats to those of half floats, in their place; for exponents that both have.
inline Word4 convertFloatToHalfExponent(Word4 exponents)
{
    constexpr uint32_t kBiasDifference = 127 - 15;
    return (exponents - kBiasDifference) << 10;
}

/// IEEE half floats, rounded to nearest even, in the low 16 bits of each lane. There are no subnormal results:
/// magnitudes below 2^-14 give a signed zero.
inline Word4 convertFloatToHalf(Float4 values)
{
    constexpr float kSmallestNormal = 0x1p-14f, kFirstInfinite = 0x1p16f;
    constexpr uint32_t kDroppedBits = 13, kJustUnderHalf = (1u << (kDroppedBits - 1)) - 1;
    constexpr uint32_t kSignBit = 0x8000, kQuietNanBit = 0x0200;

    // 2^16 has the pattern of the half floats' infinity, and stands in for all above it and for NaN.
    const Float4 magnitude = SseLanes::min(SseLanes::abs(values), SseLanes::splat(kFirstInfinite));
    const Word4 mantissa = Word4(magnitude) & 0x7FFFFF;
    // A mantissa that rounds up to 1024 carries into the exponent.
    const Word4 half = convertFloatToHalfExponent(Word4(magnitude) >> 23) +
                       ((mantissa + kJustUnderHalf + (mantissa >> kDroppedBits & 1)) >> kDroppedBits);
    return (half & Word4(magnitude >= kSmallestNormal)) | (Word4(_mm_cmpunord_ps(values, values)) & kQuietNanBit) |
           (Word4(values) >> 16 & kSignBit);
}

} // namespace talvo_plexa
