#pragma once

#include "debayer/cpu/diagonal_lmmse.h"

namespace talvo_plexa {

/// Double resolution from the double-Bayer mosaic. Image pixel (t, c) gives two by two output pixels:
///
///     site (t - 0.5, c - 0.5)          vertical gap (t - 0.5, c)
///     horizontal gap (t, c - 0.5)      green (t, c)
///
/// A gap lies between two greens one way and between two sites the other way, and takes mainly the calmer pair.
class dbr8kDebayer final : public DiagonalLmmseCore<Sse2, LmmseVariant::Light> {
    using Ring = LineRing<Sse2, 6>;

    void advance(int row) override;
    void outputLines(int row) override;

    void interpolateSiteGreen(int row) const;
    void interpolateHalfPixel(int row) const;
    void outputSiteRow(int row);
    void outputGreenRow(int row);

    /// The steps in green across each gap of one kind.
    struct Gradients {
        Ring vertical, horizontal;
    };

    Ring siteGreen_{lines_};
    Gradients atVerticalGaps_{Ring{lines_}, Ring{lines_}};
    Gradients atHorizontalGaps_{Ring{lines_}, Ring{lines_}};
};

} // namespace talvo_plexa
