// The double-resolution method for the double-Bayer mosaic, up to the three colours at every site.
#include "debayer_double_8k_sites.cl"
#include "debayer_double_fusion.cl"

DEFINE_SAMPLE_PASS(DBRaw_8k_MakeY_kernel)
DEFINE_FUSION_PASS(DBRaw_8k_MakeYs_kernel, false)

kernel void DBRaw_8k_MakeBlack_kernel(int doubleWidth, int rows, global float* dstR, global float* dstG,
                                      global float* dstB, int rowOffset, int frameRows)
{
    clearRowsOutside(dstR, dstG, dstB, 2 * doubleWidth, rows, rowOffset, frameRows);
}

// A pixel's two greens, then its two differences. `lastRow` is the frame's.
float4 completeSite(global const float* fused, global const float2* samples, int width, int lastRow, int y, int x)
{
    const int lastFused = lastRow - FUSED_REACH(false);
    const float4 above = loadAround(fused + clampToMosaic(y - 1, 0, lastFused) * width, x, width);
    const float4 middle = loadAround(fused + clampToMosaic(y, 0, lastFused) * width, x, width);
    const float4 below = loadAround(fused + clampToMosaic(y + 1, 0, lastFused) * width, x, width);
    const float own = 0.1f * (6.0f * middle.y + above.x + above.z + below.x + below.z);
    const float other = otherColourDifferences(above, middle, below).x;

    global const float2* upper = samples + clampToMosaic(y - 1, 0, lastRow) * width;
    global const float2* lower = samples + clampToMosaic(y, 0, lastRow) * width;
    const int left = clampColumn(x - 1, width);
    const float4 around = (float4)(upper[left].x, upper[x].x, lower[left].x, lower[x].x);
    return (float4)(lower[x].x, clampToNeighbours(lower[x].y + middle.y, around), asRedAndBlue(own, other, y, x));
}

kernel void DBRaw_8k_MakeRB_kernel(global const float* fused, global const float2* samples, int doubleWidth, int pitch,
                                   int rows, local float* scratch1, local float* scratch2, int dstPitch,
                                   global const ushort* srcR, global const ushort* srcG, global const ushort* srcB,
                                   global float* dstR, global float* dstG, global float* dstB,
                                   global const ushort* nextR, global const ushort* nextG, global const ushort* nextB,
                                   global float2* greens, global float2* differences, global float* spare1,
                                   global const float2* seamGreens, global const float2* seamDifferences,
                                   global float* spare2, float black, float white, int rowOffset, int frameRows)
{
    const int width = doubleWidth / 2;
    const int lastRow = frameRows - rowOffset - 1;
    FOR_EACH_INDEX(i, (rows + SEAM_ROWS) * width) {
        const int y = i / width - SITE_ROWS_ABOVE;
        float4 site = (float4)(0.0f);
        if (rowOffset > 0 && y < SITE_ROWS_BELOW)
            site = (float4)(seamGreens[i], seamDifferences[i]);
        else if (y <= lastRow + 1)
            site = completeSite(fused, samples, width, lastRow, y, i % width);
        greens[i] = site.lo;
        differences[i] = site.hi;
    }
}
