/*
 * Turns mosaic rows into colour by running three stages over short rings of recent lines. Greens
 * around each site give a vertical and a horizontal gradient, their balance decides how green is
 * mixed at the site, and the sample less that green is kept as a difference. Output then adds
 * averaged differences back to green. A stage reads the rows next to its own, so it trails the one
 * before it, and the rings must span that lag.
 */
#pragma once

#include "debayer/cpu/estimation.h"
#include "debayer/cpu/single_bayer.h"

namespace talvo_plexa {

/// Standard quality for the single-Bayer mosaic: green at the sites mainly along the calmer of row and column, then
/// bilinear colour differences.
template <class Form>
class SglStdDebayer final : public CpuDebayerCore {
public:
    InstructionSet instructionSet() const override { return Form::kSet; }

private:
    void input(const MosaicRows& src, int row) override { inputLines(src, row, green_, colour_); }

    // The row is even, hence a red one. With row 10, gradients are made for 10 and 9 from greens 8
    // to 11, then rows 8 and 9 are weighted from gradients 7 to 10. Those four rows fill the
    // gradient rings, so a wider lag needs longer rings.
    void advance(int row) override
    {
        measureGradients<kRedRow>(row);
        measureGradients<kBlueRow>(row - 1);
        weightDirections<kRedRow>(row - 2);
        weightDirections<kBlueRow>(row - 1);
    }

    template <int kSide>
    void measureGradients(int row) const
    {
        const Rows<Form> green = green_.around(row);
        verticalGradient_[row].compute(lineWidth_,
                                       [=](ptrdiff_t i) { return distance(green.below(i), green.above(i)); });
        horizontalGradient_[row].compute(lineWidth_,
                                         [=](ptrdiff_t i) { return distance(green.here(i, kSide), green.here(i)); });
    }

    /// A site's own gradient twice, and those of the four sites at its corners.
    template <int kSide>
    TALVO_PLEXA_INLINE static Floats activity(const Rows<Form>& gradient, ptrdiff_t i)
    {
        return 2.0f * gradient.here(i) + gradient.above.pair(i, kSide) + gradient.below.pair(i, kSide);
    }

    template <int kSide>
    void weightDirections(int row) const
    {
        const Rows<Form> green = green_.around(row);
        const Rows<Form> vertical = verticalGradient_.around(row), horizontal = horizontalGradient_.around(row);
        const Line<Form> colour = colour_[row], difference = difference_[row];
        siteGreen_[row].compute(lineWidth_, [=](ptrdiff_t i) {
            // The column's activity is the first argument: the more the picture changes along the
            // column, the more the row's two greens count.
            const Floats weightOfRow = share(activity<kSide>(vertical, i), activity<kSide>(horizontal, i));
            const Floats siteGreen =
                0.5f * mix(green.above(i) + green.below(i), green.here.pair(i, kSide), weightOfRow);
            difference.store(i, colour(i) - siteGreen);
            return siteGreen;
        });
        // This line is filled on the side through `store`, not by a `compute` of its own, so its
        // end is set separately.
        difference.cutOff(lineWidth_);
    }

    void outputLines(int row) override { row % 2 == 0 ? outputLine<kRedRow>(row) : outputLine<kBlueRow>(row); }

    template <int kSide>
    void outputLine(int row)
    {
        const Line<Form> green = green_[row], site = siteGreen_[row];
        const Rows<Form> difference = difference_.around(row);
        writeRow(coloursOfRow(row), [=](ptrdiff_t i) {
            // At a site, green plus its own difference gives the sample back, up to rounding. In a
            // red row green i lies between sites i and i + 1, hence the shift of -kSide.
            return inColumnOrder<kSide>(
                {site(i) + difference.here(i), site(i), site(i) + meanOfCorners<kSide>(difference, i)},
                {green(i) + 0.5f * difference.here.pair(i, -kSide), green(i),
                 green(i) + 0.5f * (difference.above(i) + difference.below(i))});
        });
    }

    MosaicRing<Form, 8> green_{lines_, pictureRows_};
    MosaicRing<Form, 8> colour_{lines_, pictureRows_}; ///< The sites' samples.
    LineRing<Form, 6> difference_{lines_};             ///< Colour minus green at the sites.
    LineRing<Form, 4> verticalGradient_{lines_};
    LineRing<Form, 4> horizontalGradient_{lines_};
    LineRing<Form, 4> siteGreen_{lines_};
};

} // namespace talvo_plexa
