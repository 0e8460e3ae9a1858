// The line-based inverse transform: a chain of stages, each of which pulls rows from the one before it.
#pragma once

#include "decoder/wavelet/component.h"
#include "decoder/wavelet/lifting.h"

#include <memory>

namespace talvo_plexa {

/// One stage, for one column strip.
template <class Sample>
class LinebasedWavelet {
public:
    virtual ~LinebasedWavelet() = default;

    /// Row `y`, from the strip's first column on; valid until the next call. Rows are asked for one after the other,
    /// and asking for the first starts a new frame.
    virtual const Sample* getRow(int y) = 0;
};

template <class Sample>
using RowSource = std::unique_ptr<LinebasedWavelet<Sample>>;

/// The start of every chain: the rows of a low band as they were decoded.
template <class Sample>
class LowBandRows final : public LinebasedWavelet<Sample> {
public:
    LowBandRows(const LinebasedImage<Sample>& band, const Columns& columns) : band_(band), x0_(columns.x0) {}

    const Sample* getRow(int y) override { return band_.row(y) + x0_; }

private:
    const LinebasedImage<Sample>& band_;
    int x0_;
};

/// One level of two-dimensional synthesis: vertical lifting, then horizontal.
template <class Sample>
class Wavelet final : public LinebasedWavelet<Sample> {
public:
    struct DetailBands {
        const LinebasedImage<Sample>&hl, &lh, &hh;
    };

    /// `ll` delivers `window.low()`; `rect`, the level's output, has at least two rows.
    Wavelet(const Rect& rect, const FilterWindow& window, RowSource<Sample> ll, const DetailBands& details)
        : rect_(rect), window_(window), ll_(std::move(ll)), details_(details), low_(window.low().width(), details.lh),
          high_(window.high().width(), details.hh), output_(window.width(), 1)
    {
    }

    const Sample* getRow(int y) override
    {
        // An odd row needs the even row below it, which then waits for its turn.
        const int evenRow = roundUp(y, 2);
        if ((y == rect_.y0 || y % 2 != 0) && evenRow < rect_.y1) {
            update(low_, evenRow, ll_->getRow(evenRow / 2));
            update(high_, evenRow, bandRow(details_.hl, evenRow));
            prefetchRow(bandRow(details_.hl, evenRow + 2), high_.width);
        }
        lifting_.horizontal(output_.row(0), finish(low_, y), finish(high_, y), window_.width());
        return output_.row(0) + window_.leftMargin();
    }

private:
    /// The horizontally low-pass or high-pass half of the rows, on its way through the vertical lifting.
    struct Half {
        Half(int columns, const LinebasedImage<Sample>& band)
            : width(columns), oddBand(band), even(columns, 2), odd(columns, 1)
        {
        }

        int width;
        const LinebasedImage<Sample>& oddBand;
        LinebasedImage<Sample> even, odd;
    };

    int above(int y) const { return y > rect_.y0 ? y - 1 : y + 1; }
    int below(int y) const { return y + 1 < rect_.y1 ? y + 1 : y - 1; }
    const Sample* bandRow(const LinebasedImage<Sample>& band, int y) const { return band.row(y / 2) + window_.x0 / 2; }

    void update(Half& half, int y, const Sample* lowPass)
    {
        lifting_.vertical.update(half.even.row(y / 2), lowPass, bandRow(half.oddBand, above(y)),
                                 bandRow(half.oddBand, below(y)), half.width);
        prefetchRow(bandRow(half.oddBand, y + 3), half.width);
    }

    const Sample* finish(Half& half, int y)
    {
        if (y % 2 == 0)
            return half.even.row(y / 2);
        lifting_.vertical.predict(half.odd.row(0), bandRow(half.oddBand, y), half.even.row(above(y) / 2),
                                  half.even.row(below(y) / 2), half.width);
        return half.odd.row(0);
    }

    const LiftingKernels<Sample>& lifting_ = LiftingKernels<Sample>::select();
    Rect rect_;
    FilterWindow window_;
    RowSource<Sample> ll_;
    DetailBands details_;
    Half low_, high_;
    LinebasedImage<Sample> output_;
};

/// The chain that delivers `columns` of the last of `resolutions`.
template <class Sample>
RowSource<Sample> makeSynthesis(std::span<const Resolution<Sample>> resolutions, const Columns& columns)
{
    const Resolution<Sample>& finest = resolutions.back();
    if (resolutions.size() == 1)
        return std::make_unique<LowBandRows<Sample>>(finest.bands[0].ring, columns);

    const FilterWindow window(columns, finest.width());
    const typename Wavelet<Sample>::DetailBands details{finest.bands[0].ring, finest.bands[1].ring,
                                                        finest.bands[2].ring};
    return std::make_unique<Wavelet<Sample>>(
        finest, window, makeSynthesis(resolutions.first(resolutions.size() - 1), window.low()), details);
}

/// The chain that delivers `columns` of a sub-image at its finest decoded resolution.
template <class Sample>
RowSource<Sample> makeSynthesis(const Component<Sample>& component, const Columns& columns)
{
    return makeSynthesis<Sample>(component.resolutions, columns);
}

} // namespace talvo_plexa
