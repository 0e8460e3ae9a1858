#pragma once

#include "debayer/cpu/estimation.h"
#include "debayer/cpu/single_bayer.h"
#include "pipeline/arithmetic.h"

namespace talvo_plexa {

/// High quality for the single-Bayer mosaic. Green minus colour is estimated along the column and along the row, each
/// corrected by LMMSE, and mixed by the signal variances. That gives green at the sites; red and blue everywhere are
/// green less a low-pass of the differences.
template <class Form>
class SglDlmDebayer final : public CpuDebayerCore {
public:
    InstructionSet instructionSet() const override { return Form::kSet; }

private:
    using AlongColumn = Differences<Form, 5, 6>;
    using AlongRow = Differences<Form, 1, 1>;

    void input(const MosaicRows& src, int row) override { inputLines(src, row, green_, colour_); }

    void advance(int row) override
    {
        estimateDifferences(row - 1);
        estimateDifferences(row);
        smoothDifferences(row - 2);
        smoothDifferences(row - 1);
        fuseLmmse<kRedRow>(row - 4);
        fuseLmmse<kBlueRow>(row - 3);
    }

    /// The steps between input and output compute whole groups, also where the window ends inside one.
    int wholeGroups() const { return roundUp(lineWidth_, kGroup); }

    const AlongColumn& siteColumns(int row) const { return row % 2 == 0 ? evenColumns_ : oddColumns_; }

    void estimateDifferences(int row) const
    {
        const Rows<Form> green = green_.around(row), colour = colour_.around(row);
        siteColumns(row).raw[row].compute(
            wholeGroups(), [=](ptrdiff_t i) { return 0.5f * (green.above(i) + green.below(i)) - colour.here(i); });
        siteColumns(row + 1).raw[row].compute(
            wholeGroups(), [=](ptrdiff_t i) { return green.here(i) - 0.5f * (colour.above(i) + colour.below(i)); });
    }

    void smoothDifferences(int row) const
    {
        smoothColumns(evenColumns_, row);
        smoothColumns(oddColumns_, row);
    }

    void smoothColumns(const AlongColumn& columns, int row) const
    {
        const Rows<Form> raw = columns.raw.around(row);
        columns.smooth(row, wholeGroups(),
                       [=](ptrdiff_t i) { return smoothThreeTaps(raw.here(i), raw.above(i) + raw.below(i)); });
    }

    /// Along a row nothing depends on other rows, so these lines are made just before their one use.
    template <int kSide>
    void estimateAlongRow(int row) const
    {
        const int count = wholeGroups();
        const Line<Form> green = green_[row], colour = colour_[row];
        const Line<Form> sites = rowSites_.raw[row], greens = rowGreens_.raw[row];
        sites.compute(count, [=](ptrdiff_t i) { return 0.5f * green.pair(i, kSide) - colour(i); });
        greens.compute(count, [=](ptrdiff_t i) { return green(i) - 0.5f * colour.pair(i, -kSide); });
        rowSites_.smooth(row, count, [=](ptrdiff_t i) { return smoothThreeTaps(sites(i), greens.pair(i, kSide)); });
        rowGreens_.smooth(row, count, [=](ptrdiff_t i) { return smoothThreeTaps(greens(i), sites.pair(i, -kSide)); });
    }

    /// Functions from a group of a row's sites to the `Window` through them.
    template <class Ring>
    TALVO_PLEXA_INLINE static auto columnWindows(const Ring& ring, int row)
    {
        const Line<Form> top = ring[row - 2], bottom = ring[row + 2];
        const Rows<Form> middle = ring.around(row);
        return [=](ptrdiff_t i) { return Window{top(i), middle.above(i), middle.here(i), middle.below(i), bottom(i)}; };
    }

    template <int kSide>
    TALVO_PLEXA_INLINE static auto rowWindows(Line<Form> sites, Line<Form> greens)
    {
        constexpr int kLeft = kSide == kRedRow ? -1 : 0;
        return [=](ptrdiff_t i) {
            return Window{sites(i, -1), greens(i, kLeft), sites(i), greens(i, kLeft + 1), sites(i, 1)};
        };
    }

    template <int kSide>
    void fuseLmmse(int row) const
    {
        estimateAlongRow<kSide>(row);

        const AlongColumn& columns = siteColumns(row);
        const auto columnSignal = columnWindows(columns.smoothed, row);
        const auto columnNoise = columnWindows(columns.squaredNoise, row);
        const auto rowSignal = rowWindows<kSide>(rowSites_.smoothed[row], rowGreens_.smoothed[row]);
        const auto rowNoise = rowWindows<kSide>(rowSites_.squaredNoise[row], rowGreens_.squaredNoise[row]);
        const Line<Form> columnRaw = columns.raw[row], rowRaw = rowSites_.raw[row];
        const Line<Form> colour = colour_[row], difference = difference_[row];
        const Rows<Form> green = green_.around(row);

        siteGreen_[row].compute(wholeGroups(), [=](ptrdiff_t i) {
            const Lmmse vertical = Lmmse::of(columnSignal(i), columnNoise(i), columnRaw(i));
            const Lmmse horizontal = Lmmse::of(rowSignal(i), rowNoise(i), rowRaw(i));
            const Floats weightOfRow = shareOfSum(vertical.signalVariance, horizontal.signalVariance);
            const Floats siteGreen = clampToMiddle(colour(i) + mix(vertical.estimate, horizontal.estimate, weightOfRow),
                                                   green.here(i), green.here(i, kSide), green.above(i), green.below(i));
            difference.store(i, siteGreen - colour(i));
            return siteGreen;
        });
    }

    void outputLines(int row) override { row % 2 == 0 ? outputLine<kRedRow>(row) : outputLine<kBlueRow>(row); }

    /// The filters are 1, 6, 1 over the sites of one colour, and a plain mean where the pixel lies between them.
    template <int kSide>
    void outputLine(int row)
    {
        const Line<Form> green = green_[row], site = siteGreen_[row];
        const Rows<Form> own{difference_[row - 2], difference_[row], difference_[row + 2]};
        const Rows<Form> other{difference_[row - 1], difference_[row], difference_[row + 1]};
        writeRow(coloursOfRow(row), [=](ptrdiff_t i) {
            const auto ownColumn = [&](int shift) TALVO_PLEXA_KERNEL {
                return 6.0f * own.here(i, shift) + (own.above(i, shift) + own.below(i, shift));
            };
            const auto otherColumn = [&](int shift) TALVO_PLEXA_KERNEL { // The sites above and below.
                return other.above(i, shift) + other.below(i, shift);
            };
            const Floats ownAtSite = (6.0f * ownColumn(0) + (ownColumn(-1) + ownColumn(1))) / 64.0f;
            const Floats otherAtSite = (otherColumn(0) + otherColumn(kSide)) / 4.0f;
            const Floats ownAtGreen = (ownColumn(0) + ownColumn(-kSide)) / 16.0f;
            const Floats otherAtGreen = (6.0f * otherColumn(0) + (otherColumn(-1) + otherColumn(1))) / 16.0f;
            return inColumnOrder<kSide>({site(i) - ownAtSite, site(i), site(i) - otherAtSite},
                                        {green(i) - ownAtGreen, green(i), green(i) - otherAtGreen});
        });
    }

    MosaicRing<Form, 8> green_{lines_, pictureRows_};
    /// As many as the greens: above the picture the steps read the first eight rows at once.
    MosaicRing<Form, 8> colour_{lines_, pictureRows_};
    AlongColumn evenColumns_{lines_};
    AlongColumn oddColumns_{lines_};
    AlongRow rowSites_{lines_};
    AlongRow rowGreens_{lines_};
    LineRing<Form, 4> siteGreen_{lines_};
    LineRing<Form, 6> difference_{lines_}; ///< Green minus the row's own colour, at its sites.
};

} // namespace talvo_plexa
