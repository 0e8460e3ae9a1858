#pragma once

#include "colorconv/color_stages.h"

#include <algorithm>

namespace talvo_plexa {

/// A place between the grid point `index` and the next.
template <class Index, class Value>
struct GridPosition {
    Index index;
    Value fraction;
};

/// The evenly spaced inputs of a 1D table, or of one axis of a cube.
class LutGrid {
public:
    template <class Lut>
    explicit LutGrid(const Lut& lut)
        : inMin_(lut.in_min), inMax_(lut.in_max), scale_(getGridScale(lut)), last_(lut.size - 1)
    {
    }

    uint32_t last() const { return last_; }
    uint32_t advance(uint32_t index, uint32_t steps) const { return std::min(index + steps, last_); }

    // Inputs beyond the range count as its nearer end, and NaN as its lower end.
    TALVO_PLEXA_INLINE GridPosition<Word4, Float4> locate(Float4 values) const
    {
        const Float4 position = (clampTo(values, inMin_, inMax_) - inMin_) * scale_;
        const Word4 index = truncate(position);
        return {index, position - toFloat(index)};
    }
    GridPosition<uint32_t, float> locate(float value) const
    {
        const float position = (clampTo(value, inMin_, inMax_) - inMin_) / (inMax_ - inMin_) * toFloat(last_);
        const auto index = static_cast<uint32_t>(position);
        return {index, position - toFloat(index)};
    }

private:
    float inMin_;
    float inMax_;
    float scale_;
    uint32_t last_;
};

template <class Value, class Fraction>
TALVO_PLEXA_INLINE Value interpolate(Value from, Value to, Fraction fraction)
{
    return from + (to - from) * fraction;
}

} // namespace talvo_plexa
