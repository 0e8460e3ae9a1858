#pragma once

#include "decoder/wavelet/image.h"

namespace talvo_plexa {

/// Merges green's two sub-images into the rows of the mosaic's green plane. Its even columns are the greens of the
/// lower row of each pair of mosaic rows, its odd columns those of the upper.
template <class Sample>
class GreenPair final : public LinebasedWavelet<Sample> {
public:
    GreenPair(const Image<Sample>& green, const Columns& columns)
        : rect_(green), window_(columns, green.width()), pairs_(window_.low()),
          lowPass_(makeSynthesis(green.components[0], pairs_)), highPass_(green.components[1].lowBand()),
          updated_(pairs_.width(), 2), output_(window_.width(), 1)
    {
    }

    const Sample* getRow(int y) override
    {
        if (y == rect_.y0)
            update(y, y);
        const int below = std::min(y + 1, rect_.y1 - 1);
        if (below > y)
            update(below, y);
        lifting_.greenPair.predict(output_.row(0), highRow(y), updated_.row(y), updated_.row(below), pairs_.width());
        return output_.row(0) + window_.leftMargin();
    }

private:
    const Sample* highRow(int y) const { return highPass_.row(y) + pairs_.x0; }

    void update(int y, int above)
    {
        lifting_.greenPair.update(updated_.row(y), lowPass_->getRow(y), highRow(above), highRow(y), pairs_.width());
        prefetchRow(highRow(y + 1), pairs_.width());
    }

    const LiftingKernels<Sample>& lifting_ = LiftingKernels<Sample>::select();
    Rect rect_;
    FilterWindow window_;
    Columns pairs_;
    RowSource<Sample> lowPass_;
    const LinebasedImage<Sample>& highPass_;
    LinebasedImage<Sample> updated_, output_;
};

} // namespace talvo_plexa
