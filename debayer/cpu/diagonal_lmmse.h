// Directional LMMSE demosaicing of the double-Bayer mosaic, as far as its two cores go together.
#pragma once

#include "debayer/cpu/core.h"
#include "debayer/cpu/double_bayer.h"
#include "debayer/cpu/estimation.h"

namespace talvo_plexa {

enum class LmmseVariant {
    Full,  ///< Second-order estimates, five-tap smoothing, fusion by the error variances.
    Light, ///< Two-point estimates, three-tap smoothing, fusion by the signal variances; the result is smoothed.
};

/// Green minus colour at every point, as seen along one diagonal.
template <class Form, LmmseVariant kVariant, class Along>
class DiagonalDifferences {
public:
    explicit DiagonalDifferences(LineStore& store) : atSites_(store), atGreens_(store) {}

    void estimate(int row, int columns, Rows<Form> green, Rows<Form> colour) const
    {
        atGreens_.raw[row].compute(columns, [=](ptrdiff_t c) {
            return green.here(c) - interpolate(Along::sitesBeside(colour, c).sum(), green, c);
        });
        atSites_.raw[row].compute(columns, [=](ptrdiff_t c) {
            return interpolate(Along::greensBeside(green, c).sum(), colour, c) - colour.here(c);
        });
    }

    void smooth(int row, int columns) const
    {
        const Rows<Form> sites = atSites_.raw.around(row), greens = atGreens_.raw.around(row);
        atSites_.smooth(row, columns,
                        [=](ptrdiff_t c) { return lowPass(sites, Along::greensBeside(greens, c).sum(), c); });
        atGreens_.smooth(row, columns,
                         [=](ptrdiff_t c) { return lowPass(greens, Along::sitesBeside(sites, c).sum(), c); });
    }

    /// A function from a group of the row's sites to their `Lmmse`.
    TALVO_PLEXA_INLINE auto estimator(int row) const
    {
        const Rows<Form> sites = atSites_.smoothed.around(row), siteNoise = atSites_.squaredNoise.around(row);
        const Rows<Form> greens = atGreens_.smoothed.around(row), greenNoise = atGreens_.squaredNoise.around(row);
        const Line<Form> raw = atSites_.raw[row];
        return [=](ptrdiff_t c) TALVO_PLEXA_KERNEL {
            return Lmmse::of(window(sites, greens, c), window(siteNoise, greenNoise, c), raw(c));
        };
    }

private:
    /// The normalised Gaussian of standard deviation 2, from its centre outwards.
    static constexpr float kGaussian[] = {0.25138f, 0.221841f, 0.152469f};

    /// The channel that a point lacks, from its two neighbours and the curvature of the channel that it has.
    TALVO_PLEXA_INLINE static Floats interpolate(Floats sumOfNeighbours, const Rows<Form>& own, ptrdiff_t c)
    {
        if constexpr (kVariant == LmmseVariant::Light)
            return 0.5f * sumOfNeighbours;
        const auto next = Along::nextAlike(own, c);
        return 0.5f * sumOfNeighbours + 0.25f * (2.0f * own.here(c) - next.upper - next.lower);
    }

    TALVO_PLEXA_INLINE static Floats lowPass(const Rows<Form>& own, Floats sumOfNeighbours, ptrdiff_t c)
    {
        if constexpr (kVariant == LmmseVariant::Light)
            return smoothThreeTaps(own.here(c), sumOfNeighbours);
        return kGaussian[0] * own.here(c) + kGaussian[1] * sumOfNeighbours +
               kGaussian[2] * Along::nextAlike(own, c).sum();
    }

    TALVO_PLEXA_INLINE static Window window(const Rows<Form>& sites, const Rows<Form>& greens, ptrdiff_t c)
    {
        const auto inner = Along::greensBeside(greens, c), outer = Along::nextAlike(sites, c);
        return {sites.here(c), inner.upper, inner.lower, outer.upper, outer.lower};
    }

    Differences<Form, 6, 5> atSites_;
    Differences<Form, 5, 5> atGreens_;
};

/// Estimates green minus colour along both diagonals, smooths the estimates, fuses the two directions at each site, and
/// completes the result to both colours there. Each step runs two rows behind the one before it.
template <class Form, LmmseVariant kVariant>
class DiagonalLmmseCore : public CpuDebayerCore {
public:
    InstructionSet instructionSet() const final { return Form::kSet; }

protected:
    static constexpr int kEstimateLag = 2;
    static constexpr int kSmoothLag = 4;
    static constexpr int kFuseLag = 6;
    static constexpr int kCompleteLag = 8;

    void input(const MosaicRows& src, int row) override { inputLines(src, row, green_, colour_); }

    void advance(int row) override
    {
        forRowPair(row - kEstimateLag, [this](int t) { estimateDifferences(t); });
        forRowPair(row - kSmoothLag, [this](int t) { smoothDifferences(t); });
        forRowPair(row - kFuseLag, [this](int t) { fuseLmmse(t); });
        forRowPair(row - kCompleteLag, [this](int t) { completeDifferences(t); });
    }

    template <class Step>
    static void forRowPair(int row, Step step)
    {
        step(row);
        step(row + 1);
    }

    /// The colour at green `c`, from the differences at the four sites around it.
    TALVO_PLEXA_INLINE static Floats colourAtGreen(Floats green, const Rows<Form>& difference, ptrdiff_t c)
    {
        return green - 0.25f * (difference.here.pair(c, 1) + difference.below(c) + difference.below(c, 1));
    }

    MosaicRing<Form, 13> green_{lines_, pictureRows_};
    MosaicRing<Form, 8> colour_{lines_, pictureRows_};
    LineRing<Form, 5> fused_{lines_}; ///< Green minus a site's own colour.
    LineRing<Form, 4> redDifference_{lines_};
    LineRing<Form, 4> blueDifference_{lines_};

private:
    void estimateDifferences(int row) const
    {
        anti_.estimate(row, lineWidth_, green_.around(row), colour_.around(row));
        main_.estimate(row, lineWidth_, green_.around(row), colour_.around(row));
    }

    void smoothDifferences(int row) const
    {
        anti_.smooth(row, lineWidth_);
        main_.smooth(row, lineWidth_);
    }

    void fuseLmmse(int row) const
    {
        const auto alongAnti = anti_.estimator(row);
        const auto alongMain = main_.estimator(row);
        fused_[row].compute(lineWidth_, [=](ptrdiff_t c) {
            const Lmmse anti = alongAnti(c), main = alongMain(c);
            const Floats weightOfMain = kVariant == LmmseVariant::Full
                                            ? share(anti.errorVariance, main.errorVariance)
                                            : share(anti.signalVariance, main.signalVariance);
            return mix(anti.estimate, main.estimate, weightOfMain);
        });
    }

    void completeDifferences(int row) const
    {
        const Rows<Form> fused = fused_.around(row);
        const Line<Form> ofEvenSites = (row % 2 == 0 ? redDifference_ : blueDifference_)[row];
        const Line<Form> ofOddSites = (row % 2 == 0 ? blueDifference_ : redDifference_)[row];
        ofEvenSites.compute(lineWidth_, [=](ptrdiff_t c) {
            Floats own = fused.here(c);
            if constexpr (kVariant == LmmseVariant::Light)
                own = 0.1f *
                      (6.0f * own + fused.above(c, -1) + fused.above(c, 1) + fused.below(c, -1) + fused.below(c, 1));
            const Floats other = 0.25f * (fused.above(c) + fused.here(c, -1) + fused.here(c, 1) + fused.below(c));
            ofOddSites.store(c, alternate(other, own));
            return alternate(own, other);
        });
        ofOddSites.cutOff(lineWidth_);
    }

    DiagonalDifferences<Form, kVariant, AntiDiagonal> anti_{lines_};
    DiagonalDifferences<Form, kVariant, MainDiagonal> main_{lines_};
};

} // namespace talvo_plexa
