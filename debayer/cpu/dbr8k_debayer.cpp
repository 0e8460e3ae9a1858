/*
 * Doubles the resolution by filling the gaps between the mosaic's greens and sites. The inherited
 * steps give green minus colour at the sites; advance adds green there and the gradients across
 * the gaps, and outputLines turns these into two output rows per image row. The rings hold few
 * lines, so the lags between steps and output must match their sizes.
 */
#include "debayer/cpu/dbr8k_debayer.h"

namespace talvo_plexa {
namespace {

/// A gap's own gradient twice, and those of the four gaps of the other kind around it, which lie in two rows at
/// columns `c + left` and `c + left + 1`.
TALVO_PLEXA_INLINE Floats activity(Line<Sse2> own, Line<Sse2> upper, Line<Sse2> lower, ptrdiff_t c, int left)
{
    return 2.0f * own(c) + upper(c, left) + upper(c, left + 1) + lower(c, left) + lower(c, left + 1);
}

} // namespace

void dbr8kDebayer::advance(int row)
{
    // Goes first because fused_ is read next for the same rows. In advance(20) the site greens
    // reach row 15 but the gradients only row 14, as they read the site row below.
    DiagonalLmmseCore::advance(row);
    forRowPair(row - kFuseLag, [this](int t) { interpolateSiteGreen(t); });
    // One row further down than the completed differences.
    forRowPair(row - kCompleteLag, [this](int t) { interpolateHalfPixel(t + 1); });
}

void dbr8kDebayer::interpolateSiteGreen(int row) const
{
    const Rows<Sse2> green = green_.around(row);
    const Line<Sse2> colour = colour_[row], fused = fused_[row];
    // fused is green minus the site's own colour, so the sum estimates green, and the four
    // surrounding greens bound it.
    siteGreen_[row].compute(lineWidth_, [=](ptrdiff_t c) {
        return clampToMiddle(colour(c) + fused(c), green.here(c, -1), green.here(c), green.above(c, -1),
                             green.above(c));
    });
}

// Measures only the steps in green; the gaps get their values while the output rows are written.
void dbr8kDebayer::interpolateHalfPixel(int row) const
{
    const Rows<Sse2> green = green_.around(row), site = siteGreen_.around(row);
    const auto measure = [&](const Ring& gradient, auto formula) { gradient[row].compute(lineWidth_, formula); };
    measure(atVerticalGaps_.vertical, [=](ptrdiff_t c) { return distance(green.above(c), green.here(c)); });
    measure(atVerticalGaps_.horizontal, [=](ptrdiff_t c) { return distance(site.here(c), site.here(c, 1)); });
    measure(atHorizontalGaps_.vertical, [=](ptrdiff_t c) { return distance(site.here(c), site.below(c)); });
    measure(atHorizontalGaps_.horizontal, [=](ptrdiff_t c) { return distance(green.here(c, -1), green.here(c)); });
}

void dbr8kDebayer::outputLines(int row)
{
    // Each call finishes one output row. The sites lie half a row above the greens, so they come
    // first.
    outputSiteRow(row);
    outputGreenRow(row);
}

void dbr8kDebayer::outputSiteRow(int row)
{
    const Rows<Sse2> green = green_.around(row);
    const Line<Sse2> site = siteGreen_[row], red = redDifference_[row], blue = blueDifference_[row];
    const Line<Sse2> ownV = atVerticalGaps_.vertical[row], ownH = atVerticalGaps_.horizontal[row];
    const Rows<Sse2> nearV = atHorizontalGaps_.vertical.around(row), nearH = atHorizontalGaps_.horizontal.around(row);
    writeRow(Colours::AsNamed, [=](ptrdiff_t c) {
        const Floats weight =
            shareOfSum(activity(ownV, nearV.above, nearV.here, c, 0), activity(ownH, nearH.above, nearH.here, c, 0));
        // mix weighs sums of two, hence the half. Greens of 100 and 104, sites of 100 and 180 and
        // a weight of 0.1 give 0.5 * (0.9 * 204 + 0.1 * 280) = 105.8.
        const Floats gap = 0.5f * mix(green.above(c) + green.here(c), site.pair(c, 1), weight);
        return PixelPairs{{site(c) - red(c), site(c), site(c) - blue(c)},
                          {gap - 0.5f * red.pair(c, 1), gap, gap - 0.5f * blue.pair(c, 1)}};
    });
}

void dbr8kDebayer::outputGreenRow(int row)
{
    const Line<Sse2> green = green_[row];
    const Rows<Sse2> site = siteGreen_.around(row);
    const Rows<Sse2> red = redDifference_.around(row), blue = blueDifference_.around(row);
    const Line<Sse2> ownV = atHorizontalGaps_.vertical[row], ownH = atHorizontalGaps_.horizontal[row];
    const Rows<Sse2> nearV = atVerticalGaps_.vertical.around(row), nearH = atVerticalGaps_.horizontal.around(row);
    writeRow(Colours::AsNamed, [=](ptrdiff_t c) {
        const Floats weight =
            shareOfSum(activity(ownV, nearV.here, nearV.below, c, -1), activity(ownH, nearH.here, nearH.below, c, -1));
        // The vertical pair here is two sites, one of them in the row below, which must already be
        // computed.
        const Floats gap = 0.5f * mix(site.here(c) + site.below(c), green.pair(c, -1), weight);
        return PixelPairs{{gap - 0.5f * (red.here(c) + red.below(c)), gap, gap - 0.5f * (blue.here(c) + blue.below(c))},
                          {colourAtGreen(green(c), red, c), green(c), colourAtGreen(green(c), blue, c)}};
    });
}

} // namespace talvo_plexa
