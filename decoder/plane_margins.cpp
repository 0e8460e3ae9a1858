#include "decoder/plane_margins.h"

#include <algorithm>

namespace talvo_plexa {

bool PlaneMargins::fits(const PlaneDesc& plane, uint32_t decodedWidth, uint32_t decodedHeight)
{
    const auto canMirror = [](uint32_t size, uint32_t decoded) { return decoded <= size && size <= 3 * decoded; };
    return canMirror(plane.width, decodedWidth) && canMirror(plane.height, decodedHeight) &&
           (plane.height - decodedHeight) / 2 * 2 <= plane.size / sizeof(uint16_t) / plane.width;
}

PlaneMargins::PlaneMargins(const PlaneDesc& plane, uint32_t decodedWidth, uint32_t decodedHeight)
    : width_(plane.width), height_(plane.height), left_((width_ - decodedWidth) / 2), right_(left_ + decodedWidth),
      top_((height_ - decodedHeight) / 2), bottom_(top_ + decodedHeight),
      carry_(static_cast<int>(width_), static_cast<int>(height_ - bottom_))
{
}

void PlaneMargins::complete(uint16_t* stripe, uint32_t firstRow, uint32_t endRow)
{
    const auto row = [&](uint32_t y) { return stripe + size_t{y - firstRow} * width_; };
    const auto carried = [&](uint32_t y) { return carry_.row(static_cast<int>(y - bottom_)); };

    for (uint32_t y = std::max(firstRow, top_); y < std::min(endRow, bottom_); ++y) {
        mirrorEdgeColumns(row(y));
        if (y < 2 * top_)
            std::copy_n(row(y), width_, row(2 * top_ - 1 - y));
        if (const uint32_t mirrored = 2 * bottom_ - 1 - y; mirrored < height_)
            std::copy_n(row(y), width_, carried(mirrored));
    }
    for (uint32_t y = std::max(firstRow, bottom_); y < endRow; ++y)
        std::copy_n(carried(y), width_, row(y));
}

void PlaneMargins::mirrorEdgeColumns(uint16_t* row) const
{
    std::reverse_copy(row + left_, row + 2 * left_, row);
    std::reverse_copy(row + (2 * right_ - width_), row + right_, row + right_);
}

} // namespace talvo_plexa
