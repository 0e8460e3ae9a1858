// How the free-size resize takes 16-bit codes into floats.
#pragma once

#include "pipeline/lanes.h"

#include <type_traits>

namespace talvo_plexa {

/// Takes a 16-bit code to a float that is 0 at black and 1 at white. Float samples pass unchanged.
struct Levels {
    float black = 0;
    float inverseRange = 1;

    static Levels between(uint32_t black, uint32_t white)
    {
        const auto low = static_cast<float>(black);
        return {low, 1.0f / (static_cast<float>(white) - low)};
    }
};

template <class Lanes, class Sample>
TALVO_PLEXA_INLINE typename Lanes::Float loadNormalised(const Sample* src, Levels levels)
{
    if constexpr (std::is_same_v<Sample, float>)
        return Lanes::load(src);
    else
        return (Lanes::load(src) - Lanes::splat(levels.black)) * Lanes::splat(levels.inverseRange);
}

} // namespace talvo_plexa
