// The high-quality method for the double-Bayer mosaic.
#include "debayer_double_fusion.cl"

DEFINE_SAMPLE_PASS(DBRaw_DLMMSE_MakeY_kernel)
DEFINE_FUSION_PASS(DBRaw_DLMMSE_MakeYs_kernel, true)

// So many rows of fused differences on each side of a seam are handed from one stripe to the next.
#define SEAM_REACH FUSED_REACH(true)

kernel void DBRaw_DLMMSE_MakeRB_kernel(global const float* fused, global const float2* samples, int doubleWidth,
                                       int pitch, int rows, local float* scratch1, local float* scratch2, int dstPitch,
                                       global const ushort* srcG, global float* dstR, global float* dstG,
                                       global float* dstB, global const ushort* nextG, global float* lowerSeam,
                                       global float* spare1, global const float* upperSeam, global float* spare2,
                                       float black, float white, int rowOffset, int frameRows,
                                       global const float* tables)
{
    const int width = doubleWidth / 2;
    const Tone tone = makeTone(black, white, tables);
    const FusedRows differences = {fused, upperSeam, samples, width, rowOffset > 0 ? SEAM_REACH : INT_MIN, true};

    FOR_EACH_INDEX(i, min(rows, frameRows - rowOffset) * width) {
        const int y = i / width, x = i % width;
        const float4 upper = loadAround(&differences, y, x), lower = loadAround(&differences, y + 1, x);
        const float2 upperOther = otherColourDifferences(loadAround(&differences, y - 1, x), upper, lower);
        const float2 lowerOther = otherColourDifferences(upper, lower, loadAround(&differences, y + 2, x));

        // The mean over the pixel's four corners, of which opposite ones have the same colour.
        const float2 sums = upper.yz + upperOther.yx + lowerOther + lower.zy;
        const float3 pixel = fromDifferences(samples[i].x, 0.25f * asRedAndBlue(sums.x, sums.y, y, x));
        storePixel(dstR, dstG, dstB, i, toOutput(pixel, tone));
    }

    writeSeam(lowerSeam, &differences, rows, SEAM_REACH);
}
