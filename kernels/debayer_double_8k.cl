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

// A pixel's two greens, then its two differences.
float4 completeSite(const FusedRows* fused, global const float2* samples, int width, int y, int x)
{
    const float4 above = loadAround(fused, y - 1, x), middle = loadAround(fused, y, x);
    const float4 below = loadAround(fused, y + 1, x);
    const float own = 0.1f * (6.0f * middle.y + above.x + above.z + below.x + below.z);
    const float other = otherColourDifferences(above, middle, below).x;

    global const float2* upper = samples + mirrorIntoMosaic(y - 1, 0, INT_MAX) * width;
    global const float2* lower = samples + mirrorIntoMosaic(y, 0, INT_MAX) * width;
    const int left = mirrorColumn(x - 1, width), column = mirrorColumn(x, width);
    const float4 around = (float4)(upper[left].x, upper[column].x, lower[left].x, lower[column].x);
    return (float4)(lower[column].x, clampToNeighbours(lower[column].y + middle.y, around),
                    asRedAndBlue(own, other, y, x));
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
    const FusedRows from = {fused, 0, samples, width, INT_MIN, false};
    FOR_EACH_INDEX(i, (rows + SEAM_ROWS) * SITES_PITCH(width)) {
        const int y = i / SITES_PITCH(width) - SITE_ROWS_ABOVE, x = i % SITES_PITCH(width) - SITES_MARGIN;
        const float4 site = rowOffset > 0 && y < SITE_ROWS_BELOW ? (float4)(seamGreens[i], seamDifferences[i])
                                                                 : completeSite(&from, samples, width, y, x);
        greens[i] = site.lo;
        differences[i] = site.hi;
    }
}
