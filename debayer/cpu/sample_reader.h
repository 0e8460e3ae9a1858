#pragma once

#include "debayer/cpu/rows.h"

namespace talvo_plexa {

class ToneTables;

/// The lines that a pair of image rows fills: each row's greens, and its reds or blues.
struct InputLines {
    float* green[2];
    float* colour[2];
};

/// Turns a row pair of a mosaic into lines of floats: normalised, or on the tone curve. It reads and writes exactly the
/// columns of the window.
class SampleReader {
public:
    SampleReader() = default;
    /// With a curve, the levels are left to its inverse.
    SampleReader(uint32_t black, uint32_t white, const ToneTables* tone);

    float value(uint16_t code) const;

    /// Full-width lines; a colour line starts with red in the even row and with blue in the odd one, and alternates.
    /// The rows below the image read as 0.
    void readDoubleBayer(const MosaicRows& src, ptrdiff_t greenPitch, int columns, const InputLines& lines) const;

    /// Half-width lines, red in the even row and blue in the odd one. Below the image the lines stay as they are.
    void readSingleBayer(const MosaicRows& src, int columnPairs, const InputLines& lines) const;

private:
    template <class Read>
    void forEachGroup(int count, Read read) const;

    float black_ = 0.0f;
    float invRange_ = 1.0f;
    const ToneTables* tone_ = nullptr;
};

} // namespace talvo_plexa
