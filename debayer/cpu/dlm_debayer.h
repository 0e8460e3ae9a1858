#pragma once

#include "debayer/cpu/diagonal_lmmse.h"

namespace talvo_plexa {

/// High quality for the double-Bayer mosaic: green as it is, less the LMMSE differences of the sites around it.
template <class Form>
class dlmDebayer final : public DiagonalLmmseCore<Form, LmmseVariant::Full> {
    void outputLines(int row) override
    {
        const Line<Form> green = this->green_[row];
        const Rows<Form> red = this->redDifference_.around(row), blue = this->blueDifference_.around(row);
        this->writeRow(Colours::AsNamed, [=](ptrdiff_t c) {
            return Pixels{dlmDebayer::colourAtGreen(green(c), red, c), green(c),
                          dlmDebayer::colourAtGreen(green(c), blue, c)};
        });
    }
};

} // namespace talvo_plexa
