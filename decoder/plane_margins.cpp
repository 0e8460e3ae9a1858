/*
 * Centres a decoded picture in a larger plane and mirrors its edges into the margins, one stripe
 * at a time. `fits` must hold before an object is made, as the copies rely on it for their ranges.
 * Stripes must then be completed from the top down, since rows near the picture's bottom are saved
 * in `carry_` until the stripes that hold the bottom margin arrive.
 */
#include "decoder/plane_margins.h"

#include <algorithm>

namespace talvo_plexa {

uint32_t PlaneMargins::leftMargin(const PlaneDesc& plane, const DecodedSize& decoded)
{
    // Rounds down to a whole step: 10 spare columns with a step of 2 give 5, then 4, which leaves
    // 6 on the right.
    return (plane.width - decoded.width) / 2 / decoded.columnStep * decoded.columnStep;
}

bool PlaneMargins::fits(const PlaneDesc& plane, const DecodedSize& decoded)
{
    // Must come first, because the unsigned subtractions below would wrap for a picture larger
    // than the plane.
    if (decoded.width > plane.width || decoded.height > plane.height)
        return false;
    // The margins to the right and below are the larger ones.
    const uint32_t top = (plane.height - decoded.height) / 2;
    // The last term counts the rows of a stripe. The top margin mirrors rows `top` to 2 * `top` -
    // 1, so the first stripe must reach that far.
    return plane.width - leftMargin(plane, decoded) <= 2 * decoded.width && plane.height - top <= 2 * decoded.height &&
           2 * top <= plane.size / sizeof(uint16_t) / plane.width;
}

// The initialisers build on each other and run in the order of the members' declaration, which
// must stay as it is.
PlaneMargins::PlaneMargins(const PlaneDesc& plane, const DecodedSize& decoded)
    : width_(plane.width), height_(plane.height), left_(leftMargin(plane, decoded)), right_(left_ + decoded.width),
      top_((height_ - decoded.height) / 2), bottom_(top_ + decoded.height),
      carry_(static_cast<int>(width_), static_cast<int>(height_ - bottom_))
{
}

void PlaneMargins::complete(uint16_t* stripe, uint32_t firstRow, uint32_t endRow)
{
    const auto row = [&](uint32_t y) { return stripe + size_t{y - firstRow} * width_; };
    const auto carried = [&](uint32_t y) { return carry_.row(static_cast<int>(y - bottom_)); };

    for (uint32_t y = std::max(firstRow, top_); y < std::min(endRow, bottom_); ++y) {
        // Goes before the row copies, so that these take the side margins along and fill the
        // corners too.
        mirrorEdgeColumns(row(y));
        // With a top margin of 4, row 4 goes to row 3 and row 7 to row 0.
        if (y < 2 * top_)
            std::copy_n(row(y), width_, row(2 * top_ - 1 - y));
        // With the bottom at 1004 and a height of 1010, rows 1003 down to 998 are saved for rows
        // 1004 to 1009.
        if (const uint32_t mirrored = 2 * bottom_ - 1 - y; mirrored < height_)
            std::copy_n(row(y), width_, carried(mirrored));
    }
    for (uint32_t y = std::max(firstRow, bottom_); y < endRow; ++y)
        std::copy_n(carried(y), width_, row(y));
}

void PlaneMargins::mirrorEdgeColumns(uint16_t* row) const
{
    // With a width of 10, `left_` 2 and `right_` 7, columns 3 and 2 go to 0 and 1, and columns 6,
    // 5 and 4 to 7, 8 and 9.
    std::reverse_copy(row + left_, row + 2 * left_, row);
    std::reverse_copy(row + (2 * right_ - width_), row + right_, row + right_);
}

} // namespace talvo_plexa
