#pragma once

#include "debayer/cpu/estimation.h"
#include "debayer/cpu/single_bayer.h"

namespace talvo_plexa {

/// Standard quality for the single-Bayer mosaic: green at the sites mainly along the calmer of row and column, then
/// bilinear colour differences.
///
/// The rings' sizes show in the picture: below the image no input arrives, and the steps run on what the slots hold.
template <class Form>
class SglStdDebayer final : public CpuDebayerCore {
public:
    InstructionSet instructionSet() const override { return Form::kSet; }

private:
    void advance(const MosaicRows& src, int row) override
    {
        newestPair_ = row;
        inputLines(src, row);
        if (row >= 2) {
            weightDirections<kRedRow>(row - 2);
            weightDirections<kBlueRow>(row - 1);
        }
    }

    /// A row above the image stands for the latest red row.
    int inImage(int row) const { return row < 0 ? newestPair_ : row; }

    template <class Ring>
    TALVO_PLEXA_INLINE Rows<Form> around(const Ring& ring, int row) const
    {
        return {ring[inImage(row - 1)], ring[row], ring[row + 1]};
    }

    void inputLines(const MosaicRows& src, int row)
    {
        if (!src)
            return;
        CpuDebayerCore::inputLines(src, row, green_, colour_);
        measureGradients<kRedRow>(row);
        measureGradients<kBlueRow>(row - 1);
    }

    template <int kSide>
    void measureGradients(int row) const
    {
        const Rows<Form> green{green_[inImage(row - 1)], green_[inImage(row)], green_[row + 1]};
        const Line<Form> vertical = verticalGradient_[inImage(row)], horizontal = horizontalGradient_[inImage(row)];
        vertical.compute(lineWidth_, [=](ptrdiff_t i) { return distance(green.below(i), green.above(i)); });
        horizontal.compute(lineWidth_, [=](ptrdiff_t i) { return distance(green.here(i, kSide), green.here(i)); });
        if (stripWidth_ % kRegularWidthMultiple != 0) {
            vertical.data[0] = vertical.data[lineWidth_ - 1] = 0.0f;
            horizontal.data[0] = horizontal.data[lineWidth_ - 1] = 0.0f;
        }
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
        const Rows<Form> green = around(green_, row);
        const Rows<Form> vertical = around(verticalGradient_, row), horizontal = around(horizontalGradient_, row);
        const Line<Form> colour = colour_[row];
        siteGreen_[row].compute(lineWidth_, [=](ptrdiff_t i) {
            const Floats weightOfRow = share(activity<kSide>(vertical, i), activity<kSide>(horizontal, i));
            const Floats siteGreen =
                0.5f * mix(green.above(i) + green.below(i), green.here.pair(i, kSide), weightOfRow);
            colour.store(i, colour(i) - siteGreen);
            return siteGreen;
        });
        colour.cutOff(lineWidth_);
    }

    void outputLines(int row) override { row % 2 == 0 ? outputLine<kRedRow>(row) : outputLine<kBlueRow>(row); }

    template <int kSide>
    void outputLine(int row)
    {
        const Line<Form> green = green_[row], site = siteGreen_[row];
        const Rows<Form> difference = around(colour_, row);
        writeRow(coloursOfRow(row), [=](ptrdiff_t i) {
            return inColumnOrder<kSide>(
                {site(i) + difference.here(i), site(i), site(i) + meanOfCorners<kSide>(difference, i)},
                {green(i) + 0.5f * difference.here.pair(i, -kSide), green(i),
                 green(i) + 0.5f * (difference.above(i) + difference.below(i))});
        });
    }

    LineRing<Form, 8> green_{lines_};
    LineRing<Form, 8> colour_{lines_}; ///< The sites' samples, and later colour minus green.
    LineRing<Form, 4> verticalGradient_{lines_};
    LineRing<Form, 4> horizontalGradient_{lines_};
    LineRing<Form, 4> siteGreen_{lines_};
    int newestPair_ = 0;
};

} // namespace talvo_plexa
