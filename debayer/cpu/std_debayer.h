/*
 * Interpolates colour through differences to green, in three stages over four-line rings.
 * Gradients along both diagonals are measured from the greens, each site is then turned into its
 * sample less a green weighted by those gradients, and output averages the differences beside a
 * pixel and adds its own green. The stages must run in that order, because each reads lines of the
 * previous one above and below its row.
 */
#pragma once

#include "debayer/cpu/core.h"
#include "debayer/cpu/double_bayer.h"
#include "debayer/cpu/estimation.h"

namespace talvo_plexa {

/// Standard quality for the double-Bayer mosaic. Green is kept as it is. Each site becomes its difference to a green
/// interpolated mainly along the calmer diagonal, and each pixel adds the mean of the two differences of each colour.
template <class Form>
class stdDebayer final : public CpuDebayerCore {
public:
    InstructionSet instructionSet() const override { return Form::kSet; }

private:
    using Ring = LineRing<Form, 4>;

    void input(const MosaicRows& src, int row) override { inputLines(src, row, green_, colour_); }

    // With row 10, gradients for 10 and 11 join those for 8 and 9 from the call before. Converting
    // rows 9 and 10 reads exactly gradients 8 to 11, all that the rings hold.
    void advance(int row) override
    {
        measureGradients(row);
        measureGradients(row + 1);
        convertToDifferences(row - 1);
        convertToDifferences(row);
    }

    void measureGradients(int row)
    {
        const Rows<Form> green = green_.around(row);
        mainGradient_[row].compute(lineWidth_,
                                   [=](ptrdiff_t c) { return distance(green.above(c, -1), green.here(c)); });
        antiGradient_[row].compute(lineWidth_,
                                   [=](ptrdiff_t c) { return distance(green.above(c), green.here(c, -1)); });
    }

    TALVO_PLEXA_INLINE static Floats activity(const Rows<Form>& gradient, ptrdiff_t c)
    {
        // The site's own gradient counts twice and its four neighbours once. Both diagonals use
        // the same weights, so their activities compare directly.
        return gradient.here(c, -1) + 2.0f * gradient.here(c) + gradient.here(c, 1) + gradient.above(c) +
               gradient.below(c);
    }

    void convertToDifferences(int row)
    {
        const Rows<Form> green = green_.around(row);
        const Rows<Form> main = mainGradient_.around(row), anti = antiGradient_.around(row);
        const Line<Form> colour = colour_[row];
        difference_[row].compute(lineWidth_, [=](ptrdiff_t c) {
            // The anti-diagonal's activity comes first, so unrest there moves the weight to the
            // main diagonal. The factor 0.5 below turns the mixed sums of two greens into a mean.
            const Floats weightOfMain = share(activity(anti, c), activity(main, c));
            return colour(c) - 0.5f * mix(AntiDiagonal::greensBeside(green, c).sum(),
                                          MainDiagonal::greensBeside(green, c).sum(), weightOfMain);
        });
    }

    void outputLines(int row) override
    {
        const Line<Form> green = green_[row];
        const Rows<Form> difference = difference_.around(row);
        writeRow(coloursOfRow(row), [=](ptrdiff_t c) {
            const Floats main = green(c) + 0.5f * MainDiagonal::sitesBeside(difference, c).sum();
            const Floats anti = green(c) + 0.5f * AntiDiagonal::sitesBeside(difference, c).sum();
            // The two sites on one diagonal share a colour, and the diagonals swap colours from
            // one column to the next. Red and blue therefore take opposite picks, while green
            // passes through unchanged.
            return Pixels{alternate(main, anti), green(c), alternate(anti, main)};
        });
    }

    MosaicRing<Form, 4> green_{lines_, pictureRows_};
    MosaicRing<Form, 4> colour_{lines_, pictureRows_}; ///< The sites' samples.
    Ring difference_{lines_};                          ///< Colour minus green at the sites.
    Ring mainGradient_{lines_};
    Ring antiGradient_{lines_};
};

} // namespace talvo_plexa
