// The single-Bayer mosaic, and how its methods spread the colour differences.
//
// Pixel (y, x) is green where y + x is odd. The others are the sites: red in even rows, blue in odd ones. A row of each
// plane serves two rows of pixels; the green plane has a sample for every column, the others for every second.
#include "debayer_common.cl"

// The columns of a picture `width` wide that the methods read. An odd width leaves the last column without a site of
// its own, so they read the whole pairs of columns, mirrored beyond the last of them like beyond any edge, as the CPU's
// cores do; the last column is then worked out from that mirror image.
int pairedWidth(int width)
{
    return width & ~1;
}

// From the three plane rows that serve row `y`, at a column within the whole pairs.
float mosaicCode(global const ushort* red, global const ushort* green, global const ushort* blue, int y, int x)
{
    return *(isOddSquare(y, x) ? green + x : ((y & 1) ? blue : red) + (x >> 1));
}

// The rows and columns on each side of a pixel from which its differences come.
#define SPREAD_REACH 2
#define SPREAD_SIZE (2 * SPREAD_REACH + 1)

// The middle of five values `step` apart, of which every second is known: either the middle one, or its neighbours.
float spreadAlong(const float* values, int step, bool middleKnown, bool smooth)
{
    if (!middleKnown)
        return 0.5f * (values[step] + values[3 * step]);
    return smooth ? 0.125f * (6.0f * values[2 * step] + (values[0] + values[4 * step])) : values[2 * step];
}

// Green less red and green less blue at pixel (y, x), from the differences at the sites among the 5 x 5 pixels around
// it. Bilinear, and with `smooth` also low-pass filtered.
float2 spreadDifferences(const float* around, int y, int x, bool smooth)
{
    const bool isSite = !isOddSquare(y, x);
    float row[SPREAD_SIZE];
#pragma unroll
    for (int column = 0; column < SPREAD_SIZE; ++column)
        row[column] = spreadAlong(around + column, SPREAD_SIZE, (column & 1) ? !isSite : isSite, smooth);
    const float2 differences = (float2)(spreadAlong(row, 1, true, smooth), spreadAlong(row, 1, false, smooth));
    return (x & 1) ? differences.yx : differences;
}
