#include "resize/bicubic_geometry.h"

#include <algorithm>
#include <cmath>

namespace talvo_plexa {
namespace {

constexpr uint32_t kSpareMarginRows = 6;
constexpr uint32_t kSpareOutputRows = 4;

/// A row that a taller margin would have served waits for the stripe that holds its taps instead.
constexpr uint32_t kMaxMarginRows = 64;

/// A row or column beyond the taps. The device works out positions with our scales, and so gets our bits; the spare
/// ones keep the images as wide as callers were told they must be.
constexpr int32_t kRoundingRows = 1;
constexpr int32_t kRoundingColumns = 1;

/// Rounds a quotient of sizes up, to at most `limit`, which also stands in for a division by zero.
uint32_t ceilQuotient(float dividend, float divisor, uint32_t limit)
{
    const double quotient = std::ceil(dividend / divisor - kPixelTolerance);
    return quotient < limit ? static_cast<uint32_t>(std::max(quotient, 0.0)) : limit;
}

/// The part of `rect` that lies in a frame whose corner is at (`x`, `y`); all zero when there is none.
IntRect clipToFrame(const IntRect& rect, int64_t x, int64_t y, uint32_t width, uint32_t height)
{
    const int64_t left = std::max<int64_t>(rect.x, x);
    const int64_t top = std::max<int64_t>(rect.y, y);
    const int64_t right = std::min(int64_t{rect.x} + rect.width, x + width);
    const int64_t bottom = std::min(int64_t{rect.y} + rect.height, y + height);
    if (left >= right || top >= bottom)
        return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

} // namespace

AxisMapping::AxisMapping(float srcOrigin, float srcSize, float dstOrigin, float dstSize)
    : srcOrigin_(srcOrigin), srcSpan_(std::fmax(srcSize - 1, 0.0f)), dstOrigin_(dstOrigin),
      scale_(dstSize > 1 ? srcSpan_ / (dstSize - 1) : 0)
{
}

float AxisMapping::sourcePosition(uint32_t dstPixel) const
{
    return std::clamp((static_cast<float>(dstPixel) - dstOrigin_) * scale_, 0.0f, srcSpan_) + srcOrigin_;
}

BicubicGeometry::BicubicGeometry(const BicubicParam& param)
    : param_(param), isCrop_(isSameIntegralRect(param.srcRectF, param.dstRectF)),
      columns_(param.srcRectF.x, param.srcRectF.width, param.dstRectF.x, param.dstRectF.width),
      rows_(param.srcRectF.y, param.srcRectF.height, param.dstRectF.y, param.dstRectF.height),
      area_(clipToFrame(param.dstRect, 0, 0, param.dstWidth, param.dstHeight))
{
    if (isCrop_) {
        area_ = clipToFrame(area_, int64_t{param.dstRect.x} - param.srcRect.x,
                            int64_t{param.dstRect.y} - param.srcRect.y, param.srcWidth, param.srcHeight);
    } else {
        marginRows_ = kSpareMarginRows +
                      ceilQuotient(param.srcRectF.height, param.dstRectF.height, kMaxMarginRows - kSpareMarginRows);
    }
}

IntRect BicubicGeometry::croppedArea() const
{
    return {area_.x - param_.dstRect.x + param_.srcRect.x, area_.y - param_.dstRect.y + param_.srcRect.y, area_.width,
            area_.height};
}

ColumnSpan BicubicGeometry::imageColumns() const
{
    // Positions rise with the column. An empty area still gets the columns of one pixel, so that an image exists, and
    // taps beyond the frame read its edge column.
    const auto last = static_cast<uint32_t>(area_.x + std::max(area_.width, 1) - 1);
    const double first = std::floor(columns_.sourcePosition(static_cast<uint32_t>(area_.x)));
    const double end = std::floor(columns_.sourcePosition(last)) + 1;
    const double width = param_.srcWidth;
    const double from = std::clamp(first - kTapsBefore - kRoundingColumns, 0.0, std::max(width - 1, 0.0));
    const double to = std::clamp(end + kTapsAfter + kRoundingColumns, std::min(from + 1, width), width);
    return {static_cast<uint32_t>(from), static_cast<uint32_t>(to - from)};
}

ColumnSpan getBicubicImageColumns(const BicubicParam& param)
{
    return BicubicGeometry(param).imageColumns();
}

uint32_t BicubicGeometry::maxLinesPerCall(uint32_t stripeRows) const
{
    const uint32_t limit = param_.dstHeight;
    const auto lines = static_cast<float>(stripeRows);
    const float srcHeight = param_.srcRectF.height;
    const float dstHeight = param_.dstRectF.height;

    // Corners map onto corners, so an enlargement spreads its rows further than the ratio of the heights says.
    const uint32_t byHeights = ceilQuotient(lines * dstHeight, srcHeight, limit);
    const uint32_t byCorners = dstHeight > srcHeight ? ceilQuotient(lines, rows_.scale(), limit) : 0;
    return std::min(std::max(byHeights, byCorners) + kSpareOutputRows, limit);
}

bool BicubicGeometry::isRowDue(uint32_t dstRow, uint32_t srcLines) const
{
    if (isCrop_)
        return int64_t{dstRow} - area_.y + croppedArea().y < srcLines;
    if (srcLines >= param_.srcHeight)
        return true;

    // A stripe ends with the first row that reaches its last source row, unless that row's taps pass the margin.
    const double position = rows_.sourcePosition(dstRow);
    const double lines = srcLines;
    return param_.srcRectF.y < lines && position - rows_.scale() < lines - 1 &&
           position + kTapsAfter + kRoundingRows < lines + marginRows_;
}

static_assert(BicubicGeometry::kHeldRows == kTapsBefore + kTapsAfter + kRoundingRows);

bool BicubicGeometry::isRowDueInPlace(uint32_t dstRow, uint32_t srcLines) const
{
    if (isCrop_ || srcLines >= param_.srcHeight)
        return isRowDue(dstRow, srcLines);
    // A row is due once its last tap has arrived. The row before it was not due when the stripe before ended, so
    // this one's position lies at most `kTapsAfter + kRoundingRows` rows above the stripe, and its first tap a row
    // further up: no more than `kHeldRows`.
    const double position = rows_.sourcePosition(dstRow);
    return param_.srcRectF.y < srcLines && position + kTapsAfter + kRoundingRows < srcLines;
}

} // namespace talvo_plexa
