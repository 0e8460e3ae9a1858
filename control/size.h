#pragma once

#include <cstdint>

namespace talvo_plexa {

/// The dimensions of a picture, or an aspect ratio as a pair of whole numbers.
struct Size {
    uint32_t width = 0;
    uint32_t height = 0;

    constexpr bool empty() const { return width == 0 || height == 0; }
    constexpr bool covers(Size other) const { return width >= other.width && height >= other.height; }
    /// Width over height; 0 for an empty size.
    constexpr float aspect() const { return empty() ? 0.0f : static_cast<float>(width) / static_cast<float>(height); }

    bool operator==(const Size&) const = default;
};

} // namespace talvo_plexa
