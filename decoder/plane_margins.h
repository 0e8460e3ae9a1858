#pragma once

#include "decoder/wavelet/linebased_image.h"
#include "pipeline/video_format.h"

namespace talvo_plexa {

/// The size of a decoded picture, which moves sideways only in steps of `columnStep`.
struct DecodedSize {
    uint32_t width, height;
    uint32_t columnStep;
};

/// Places a decoded picture in the middle of a larger plane, and fills the margins with its mirror image, edge
/// samples included. The plane leaves stripe by stripe, and the decoder writes straight into each.
class PlaneMargins {
public:
    /// Whether the picture is no larger than the plane, is large enough to be mirrored once, and shows in the first
    /// stripe the rows that its top margin needs.
    static bool fits(const PlaneDesc& plane, const DecodedSize& decoded);

    /// For sizes that fit. Throws `std::bad_alloc`.
    PlaneMargins(const PlaneDesc& plane, const DecodedSize& decoded);

    uint32_t left() const { return left_; }
    uint32_t top() const { return top_; }
    /// The plane's first row below the picture.
    uint32_t bottom() const { return bottom_; }

    /// Completes the plane's rows `firstRow` to `endRow` - 1 at `stripe`, which has its share of the picture.
    void complete(uint16_t* stripe, uint32_t firstRow, uint32_t endRow);

private:
    static uint32_t leftMargin(const PlaneDesc& plane, const DecodedSize& decoded);
    void mirrorEdgeColumns(uint16_t* row) const;

    uint32_t width_, height_;
    uint32_t left_, right_, top_, bottom_;
    LinebasedImage<uint16_t> carry_; ///< The bottom margin, whose originals may have left with an earlier stripe.
};

} // namespace talvo_plexa
