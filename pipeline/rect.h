// Rectangles of the output geometry, in pixels.
#pragma once

#include <cstdint>

namespace talvo_plexa {

/// A coordinate this close to a whole pixel counts as that pixel.
constexpr float kPixelTolerance = 0.0001f;

struct FloatRect {
    float x = 0, y = 0, width = 0, height = 0;

    bool operator==(const FloatRect&) const = default;
};

struct IntRect {
    int32_t x = 0, y = 0, width = 0, height = 0;

    bool operator==(const IntRect&) const = default;
};

/// The whole pixels inside `rect`. Values beyond 32 bits saturate, and NaN gives 0.
IntRect roundRect(const FloatRect& rect);

/// Whether both start on whole pixels and are of one size, so that a crop maps one onto the other.
bool isSameIntegralRect(const FloatRect& a, const FloatRect& b);

/// Truncates; saturates beyond 32 bits, and NaN gives 0.
int32_t saturateToInt(double value);

} // namespace talvo_plexa
