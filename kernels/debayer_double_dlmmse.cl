// The high-quality method for the double-Bayer mosaic.
#include "debayer_double_fusion.cl"

DEFINE_SAMPLE_PASS(DBRaw_DLMMSE_MakeY_kernel)
DEFINE_FUSION_PASS(DBRaw_DLMMSE_MakeYs_kernel, true)

// So many rows of fused differences on each side of a seam are handed from one stripe to the next.
#define SEAM_REACH FUSED_REACH(true)

typedef struct {
    global const float* fused;
    global const float* seam;
    int width, rowOffset, lastRow;
} Differences;

float4 loadDifferences(const Differences* from, int y, int x)
{
    y = clampToMosaic(y, -from->rowOffset, from->lastRow);
    const bool onSeam = from->rowOffset > 0 && y < SEAM_REACH;
    return loadAround((onSeam ? from->seam + SEAM_REACH * from->width : from->fused) + y * from->width, x, from->width);
}

kernel void DBRaw_DLMMSE_MakeRB_kernel(global const float* fused, global const float2* samples, int doubleWidth,
                                       int pitch, int rows, local float* scratch1, local float* scratch2, int dstPitch,
                                       global const ushort* srcG, global float* dstR, global float* dstG,
                                       global float* dstB, global const ushort* nextG, global float* lowerSeam,
                                       global float* spare1, global const float* upperSeam, global float* spare2,
                                       float black, float white, int rowOffset, int frameRows)
{
    const int width = doubleWidth / 2;
    const Levels levels = makeLevels(black, white);
    const Differences differences = {fused, upperSeam, width, rowOffset, frameRows - rowOffset - 1 - SEAM_REACH};

    FOR_EACH_INDEX(i, min(rows, frameRows - rowOffset) * width) {
        const int y = i / width, x = i % width;
        const float4 upper = loadDifferences(&differences, y, x), lower = loadDifferences(&differences, y + 1, x);
        const float2 upperOther = otherColourDifferences(loadDifferences(&differences, y - 1, x), upper, lower);
        const float2 lowerOther = otherColourDifferences(upper, lower, loadDifferences(&differences, y + 2, x));

        // The mean over the pixel's four corners, of which opposite ones have the same colour.
        const float2 sums = upper.yz + upperOther.yx + lowerOther + lower.zy;
        const float3 pixel = fromDifferences(samples[i].x, 0.25f * asRedAndBlue(sums.x, sums.y, y, x));
        storePixel(dstR, dstG, dstB, i, toOutput(pixel, levels));
    }

    FOR_EACH_INDEX(i, 2 * SEAM_REACH * width)
        lowerSeam[i] = fused[(rows - SEAM_REACH) * width + i];
}
