// The standard method for the single-Bayer mosaic, on a window of three stripes.
#include "debayer_quincunx.cl"
#include "debayer_single_window.cl"

DEFINE_MOSAIC_PASS(DBRaw_KB7_MakeDelta_kernel)

kernel void DBRaw_KB7_MakeG_kernel(STRIPE_PARAMETERS, SOURCE_PARAMETERS, global const float* mosaic, global float* halo,
                                   global float* dstR, global float* dstG, global float* dstB)
{
    FOR_EACH_INDEX(i, 2 * (rows + SPREAD_REACH) * width) {
        const int y = i / width - SPREAD_REACH, x = i % width;
        float patch[PATCH_SIZE * PATCH_SIZE];
#pragma unroll
        for (int k = 0; k < 25; ++k) {
            const int dy = k / 5 - 2, dx = k % 5 - 2;
            patch[PATCH_INDEX(dy, dx)] = mosaicAt(mosaic, width, y + dy, x + dx);
        }
        const float* pixel = patch + PATCH_INDEX(0, 0);
        greenRow((Greens){dstG, halo, width, rows}, y)[x] = isOddSquare(y, x) ? *pixel : interpolateGreen(pixel);
    }
}

DEFINE_RED_AND_BLUE_PASS(false)
DEFINE_BLACK_PASS(DBRaw_KB7_MakeBlack_kernel)
