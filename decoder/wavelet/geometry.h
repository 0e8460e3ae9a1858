#pragma once

#include "pipeline/arithmetic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace talvo_plexa {

/// The columns `x0` to `x1` - 1.
struct Columns {
    int x0 = 0, x1 = 0;

    int width() const { return x1 - x0; }
    bool operator==(const Columns&) const = default;
};

/// A band of a wavelet decomposition: how often the picture was halved for it, and in which directions it is the
/// high-pass half.
struct BandId {
    int depth = 0;
    bool highX = false, highY = false;
};

/// A rectangle on a sub-image's grid, without `x1` and `y1`. Whether a row is low-pass or high-pass depends on its
/// number on that grid, where a sub-image need not start at row 0.
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }

    /// The coefficients of a band that stand for this rectangle.
    Rect inBand(const BandId& band) const
    {
        const auto map = [step = 1 << band.depth](int edge, bool high) {
            return (edge - (high ? step / 2 : 0) + step - 1) / step;
        };
        return {map(x0, band.highX), map(y0, band.highY), map(x1, band.highX), map(y1, band.highY)};
    }
};

/// Slices and line groups carry this many rows of a sub-image's grid.
constexpr int kRowsPerGroup = 8;

/// A smaller sub-image would lack lifting neighbours at the coarsest level.
inline bool isDecodableSubImage(const Rect& subImage)
{
    return subImage.width() > 0 && subImage.height() >= kRowsPerGroup;
}

/// The finest wavelet levels that a decode does without. Level 1 drops none, only the further sub-images.
constexpr int levelsDropped(uint32_t decodeLevel)
{
    return decodeLevel == 0 ? 0 : static_cast<int>(decodeLevel) - 1;
}

/// Cuts `width` columns into strips of `scale` shares, a share being a `parts`-th of the width rounded up to a
/// multiple of `alignment`. A strip that would leave less than `alignment` columns takes them too.
inline std::vector<Columns> cutStrips(int width, int parts, int alignment, int scale)
{
    const int stripWidth = scale * roundUp(std::max(width / parts, 1), alignment);
    std::vector<Columns> strips;
    for (int x = 0; x < width; x = strips.back().x1)
        strips.push_back({x, width - x < stripWidth + alignment ? width : x + stripWidth});
    return strips;
}

/// The columns that a horizontal filter works on in order to get `wanted` right. Treating the window's edges like
/// those of the picture spoils at most two samples at each, so strips give the same rows as an undivided transform.
class FilterWindow : public Columns {
public:
    FilterWindow(const Columns& wanted, int pictureWidth)
        : Columns{std::max(wanted.x0 / 2 * 2 - kMargin, 0), std::min(roundUp(wanted.x1, 2) + kMargin, pictureWidth)},
          leftMargin_(wanted.x0 - x0)
    {
    }

    int leftMargin() const { return leftMargin_; }

    /// The even and the odd columns, as columns of half the picture.
    Columns low() const { return {x0 / 2, (x1 + 1) / 2}; }
    Columns high() const { return {x0 / 2, x1 / 2}; }

private:
    static constexpr int kMargin = 2;

    int leftMargin_;
};

} // namespace talvo_plexa
