// The single-Bayer mosaic, and how its methods spread the colour differences.
//
// Pixel (y, x) is green where y + x is odd. The others are the sites: red in even rows, blue in odd ones. A row of each
// plane serves two rows of pixels; the green plane has a sample for every column, the others for every second.
#include "debayer_common.cl"

// Where pixel x's site lies in its plane's row. An odd width leaves the last column without a site of its own; it
// takes the one beside it of its colour, so that no read leaves the plane.
int siteColumn(int x, int width)
{
    return min(x >> 1, (width >> 1) - 1);
}

// From the three plane rows that serve row `y` of a picture `width` wide.
float mosaicCode(global const ushort* red, global const ushort* green, global const ushort* blue, int width, int y,
                 int x)
{
    return isOddSquare(y, x) ? green[x] : ((y & 1) ? blue : red)[siteColumn(x, width)];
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
