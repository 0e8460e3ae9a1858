// The standard method for the double-Bayer mosaic, on a window of three stripes.
#include "debayer_double.cl"

// Local memory holds a band's last four rows of greens, and its last two of differences.
#define GREEN_ROW(y) (greens + ((y)&3) * GROUP_SIZE + lane)
#define DIFFERENCE_ROW(y) (differences + ((y)&1) * GROUP_SIZE + lane)

kernel void oclTest001(int width, int rows, local float* greens, local float* differences, uint black, uint white,
                       global const ushort* srcR, global const ushort* srcG, global const ushort* srcB,
                       global float* dstR, global float* dstG, global float* dstB, global const ushort* nextR,
                       global const ushort* nextG, global const ushort* nextB, global const ushort* previousR,
                       global const ushort* previousG, global const ushort* previousB, int rowOffset, int frameRows)
{
    const DoubleBayerWindow window = {
        {srcR, nextR, previousR}, {srcG, nextG, previousG}, {srcB, nextB, previousB}, width, rows};
    const Levels levels = makeLevels(black, white);
    const int lane = get_local_id(0);
    const int x = mirrorColumn(bandColumn(), width);
    const int lastRow = frameRows - rowOffset - 1;
    const int height = min(rows, lastRow + 1);

    // Each turn takes in the greens of row y + 2, which complete the sites of row y + 1 and so the pixels of row y.
    for (int y = -4; y < height; ++y) {
        *GREEN_ROW(y + 2) = NORMALISE(greenCode(&window, mirrorRow(y + 2, rowOffset, frameRows), x), levels);
        barrier(CLK_LOCAL_MEM_FENCE);

        if (y >= -1 && lane >= 2 && lane < GROUP_SIZE - 1) {
            const float green = interpolateSiteGreen(vload4(0, GREEN_ROW(y - 1) - 2), vload4(0, GREEN_ROW(y) - 2),
                                                     vload4(0, GREEN_ROW(y + 1) - 2), vload4(0, GREEN_ROW(y + 2) - 2));
            const float site = siteCode(&window, mirrorRow(y + 1, rowOffset, frameRows), x);
            *DIFFERENCE_ROW(y + 1) = green - NORMALISE(site, levels);
        }
        barrier(CLK_LOCAL_MEM_FENCE);

        if (y >= 0 && ownsBandColumn(width)) {
            const float2 upper = vload2(0, DIFFERENCE_ROW(y)), lower = vload2(0, DIFFERENCE_ROW(y + 1));
            storePixel(dstR, dstG, dstB, y * width + x, fromCorners(*GREEN_ROW(y), upper, lower, y, x));
        }
    }
}
