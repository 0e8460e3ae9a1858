#pragma once

#include "debayer/cpu/rows.h"

namespace talvo_plexa {

class ToneTables;

/// The lines that a pair of image rows fills: each row's greens, and its reds or blues.
struct InputLines {
    float* green[2];
    float* colour[2];
};

/// The columns of the mosaic that a core reads. Its window may reach beyond the picture's left or right edge, where it
/// reads the mosaic's mirror image.
struct InputWindow {
    int begin = 0;        ///< The image column of the window's first; even, and negative left of the picture.
    int columns = 0;      ///< In the window.
    int pictureWidth = 0; ///< The picture's columns; in a single-Bayer mosaic only whole pairs count.
};

/// Turns a row pair of a mosaic into lines of floats: normalised, or on the tone curve.
class SampleReader {
public:
    SampleReader() = default;
    /// With a curve, the levels are left to its inverse.
    SampleReader(uint32_t black, uint32_t white, const ToneTables* tone);

    /// Full-width lines; a colour line starts with red in the even row and with blue in the odd one, and alternates.
    /// `src` is at the picture's column 0.
    void readDoubleBayer(const MosaicRows& src, const InputWindow& window, const InputLines& lines) const;

    /// Half-width lines, red in the even row and blue in the odd one, whose entry i stands for columns 2i and 2i + 1 of
    /// the window. `src` is at the picture's column 0.
    void readSingleBayer(const MosaicRows& src, const InputWindow& window, const InputLines& lines) const;

private:
    template <class Read>
    void forEachGroup(int count, Read read) const;
    static void mirrorEdges(float* line, const InputWindow& window, int stride, int phase);

    float black_ = 0.0f;
    float invRange_ = 1.0f;
    const ToneTables* tone_ = nullptr;
};

} // namespace talvo_plexa
