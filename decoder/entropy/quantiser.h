#pragma once

#include <cstdint>

namespace talvo_plexa {

/// Whether a quantiser shifts or has a factor.
enum class Scaling { Int, Float };

/// How a coded magnitude m above 0 becomes a coefficient: m x `factor`, rounded to even, if there is a factor;
/// otherwise (m << `shift`) + `bias` - (m & `oddMask`), modulo 2^32.
struct Quantiser {
    uint32_t shift = 0;
    uint32_t bias = 0;
    uint32_t oddMask = 0;
    float factor = 0;

    static constexpr Quantiser shifted(uint32_t shift) { return {.shift = shift}; }
    static constexpr Quantiser scaled(float factor) { return {.factor = factor}; }

    /// The middle of the quantisation interval; odd magnitudes round down, so that the errors cancel.
    static constexpr Quantiser midpoint(uint32_t shift)
    {
        return shift == 0 ? Quantiser{} : Quantiser{.shift = shift, .bias = 1u << (shift - 1), .oddMask = 1};
    }
};

} // namespace talvo_plexa
