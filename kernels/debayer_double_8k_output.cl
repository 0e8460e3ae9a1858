// The last pass of the double-resolution method. Each source pixel becomes a cell of 2 x 2: its site at the upper left,
// its green at the lower right, and two gaps between such points.
#include "debayer_double_8k_sites.cl"
#include "debayer_quincunx.cl"

kernel void DBRaw_8k_Proc2_kernel(int doubleWidth, int rows, local float* scratch, global float* dstR,
                                  global float* dstG, global float* dstB, global float2* seamGreens,
                                  global float2* seamDifferences, global float* spare1, global float* spare2,
                                  global float* spare3, global float* spare4, global const float2* greens,
                                  global const float2* differences, global float* spare5)
{
    const int width = doubleWidth / 2, pitch = SITES_PITCH(width);
    FOR_EACH_INDEX(i, rows * width) {
        const int y = i / width, x = i % width;
        const int here = (y + SITE_ROWS_ABOVE) * pitch + x + SITES_MARGIN;

        float patch[PATCH_SIZE * PATCH_SIZE];
#pragma unroll
        for (int cell = 0; cell < 9; ++cell) {
            const int dy = cell / 3 - 1, dx = cell % 3 - 1;
            const float2 known = greens[here + dy * pitch + dx];
            patch[PATCH_INDEX(2 * dy + 1, 2 * dx + 1)] = known.x;
            patch[PATCH_INDEX(2 * dy, 2 * dx)] = known.y;
        }

        const float2 site = differences[here], beside = differences[here + 1];
        const float2 below = differences[here + pitch], across = differences[here + pitch + 1];
        const int upper = 2 * (y * doubleWidth + x), lower = upper + doubleWidth;
        storePixel(dstR, dstG, dstB, upper, fromDifferences(patch[PATCH_INDEX(0, 0)], site));
        storePixel(dstR, dstG, dstB, upper + 1,
                   fromDifferences(interpolateGreen(patch + PATCH_INDEX(0, 1)), 0.5f * (site + beside)));
        storePixel(dstR, dstG, dstB, lower,
                   fromDifferences(interpolateGreen(patch + PATCH_INDEX(1, 0)), 0.5f * (site + below)));
        storePixel(dstR, dstG, dstB, lower + 1,
                   fromDifferences(patch[PATCH_INDEX(1, 1)], 0.25f * (site + beside + below + across)));
    }

    FOR_EACH_INDEX(i, SEAM_ROWS * pitch) {
        seamGreens[i] = greens[rows * pitch + i];
        seamDifferences[i] = differences[rows * pitch + i];
    }
}
