// Where the bicubic stage takes each pixel from, and so which rows it can write once a source stripe has arrived.
#pragma once

#include "resize/bicubic.h"

namespace talvo_plexa {

/// A cubic reads the sample that a position falls in, one before it and two after it.
constexpr int32_t kCubicTaps = 4;
constexpr int32_t kTapsBefore = 1;
constexpr int32_t kTapsAfter = 2;

/// Maps one axis of the destination rectangle onto the source rectangle, first pixel onto first and last onto last.
class AxisMapping {
public:
    AxisMapping() = default;
    AxisMapping(float srcOrigin, float srcSize, float dstOrigin, float dstSize);

    /// Never outside the source rectangle.
    float sourcePosition(uint32_t dstPixel) const;

    /// Source pixels per destination pixel; 0 when either rectangle is one pixel or less.
    float scale() const { return scale_; }

private:
    float srcOrigin_ = 0;
    float srcSpan_ = 0;
    float dstOrigin_ = 0;
    float scale_ = 0;
};

class BicubicGeometry {
public:
    BicubicGeometry() = default;
    explicit BicubicGeometry(const BicubicParam& param);

    const BicubicParam& param() const { return param_; }
    bool isCrop() const { return isCrop_; }
    const AxisMapping& columns() const { return columns_; }
    const AxisMapping& rows() const { return rows_; }

    /// The pixels of the raster that show the source; all zero when there are none.
    const IntRect& area() const { return area_; }
    uint32_t areaTop() const { return static_cast<uint32_t>(area_.y); }
    uint32_t areaBottom() const { return static_cast<uint32_t>(area_.y + area_.height); }

    /// For a crop: the source pixels that go to `area()`.
    IntRect croppedArea() const;

    /// For a rescaling: the source columns under the taps of `area()`, and a column more on each side.
    ColumnSpan imageColumns() const;

    /// The rows that must be readable above and below each source stripe.
    uint32_t marginRows() const { return marginRows_; }

    /// The most rows that one source stripe of `stripeRows` rows can give.
    uint32_t maxLinesPerCall(uint32_t stripeRows) const;

    /// Whether a row of `area()` is due once the source's first `srcLines` rows have arrived.
    bool isRowDue(uint32_t dstRow, uint32_t srcLines) const;

    // Without margins a row waits until all its taps have arrived. It then reads no row below its stripe, and at most
    // `kHeldRows` rows of the stripes before, where the rows that those held back lie.
    static constexpr uint32_t kHeldRows = kTapsBefore + kTapsAfter + 1;
    uint32_t maxLinesPerCallInPlace(uint32_t stripeRows) const { return maxLinesPerCall(stripeRows + kHeldRows); }
    bool isRowDueInPlace(uint32_t dstRow, uint32_t srcLines) const;

private:
    BicubicParam param_;
    bool isCrop_ = false;
    AxisMapping columns_;
    AxisMapping rows_;
    IntRect area_;
    uint32_t marginRows_ = 0;
};

} // namespace talvo_plexa
