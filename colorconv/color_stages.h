// The colour stages on the CPU, each in a vector form and a scalar one. They change pixels in place, do not look at
// the stage's `enable`, and keep every index inside its table whatever the pixel. The forms agree up to rounding; a NaN
// counts as the lowest input of a table or of the CDL, except that the scalar cubes and CDL take it for the highest.
#pragma once

#include "colorconv/pixel_block.h"

namespace talvo_plexa {

/// Grid steps per unit of a table's input.
template <class Lut>
float getGridScale(const Lut& lut)
{
    return 1.0f / (lut.in_max - lut.in_min) * static_cast<float>(lut.size - 1);
}

/// Each channel through its own table, with linear interpolation.
void doLookup1d4(PixelRun run, const Lut1dParam& lut);
void doLookup1d(Pixel& pixel, const Lut1dParam& lut);

/// Multiplies the pixel by the gain that the table holds for its Rec. 2020 luminance.
void doLookupY4(PixelRun run, const Lut1dParam& lut);
void doLookupY(Pixel& pixel, const Lut1dParam& lut);

/// Trilinear interpolation in a table made by `expandLut3dCopies`.
void doLookup3dCopies4(PixelRun run, const Lut3dParam& lut);
void doLookup3dCopies(Pixel& pixel, const Lut3dParam& lut);

void doLookup3dTetrahedral4(PixelRun run, const Lut3dParam& lut);
void doLookup3dTetrahedral(Pixel& pixel, const Lut3dParam& lut);

void doAscCdl4(PixelRun run, const AscCdlParam& cdl);
void doAscCdl(Pixel& pixel, const AscCdlParam& cdl);

void doMatrix33x4(PixelRun run, const Matrix33Param& matrix);
void doMatrix33(Pixel& pixel, const Matrix33Param& matrix);

/// Gives each grid point of `cube` a cell with the eight corners that start there, blue varying fastest, so that a
/// lookup reads two cache lines. `copies` has room for `getLut3dCopiesFloats(size)` values.
void expandLut3dCopies(const float* cube, float* copies, uint32_t size);
uint64_t getLut3dCopiesFloats(uint32_t size);

/// x to the power y for x >= 0, to about 1e-7. Results below 2^-126 are 0, and none is above 2^127.
float fastPow(float x, float y);

} // namespace talvo_plexa
