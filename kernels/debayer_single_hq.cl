// The high-quality method for the single-Bayer mosaic, on a window of three stripes.
#include "debayer_lmmse.cl"
#include "debayer_single_window.cl"

DEFINE_MOSAIC_PASS(DBRaw_KB7_MakeY_kernel)

// For each cell of 2 x 2 pixels, from one row of cells above the stripe to one below: the estimates along `step` at
// its red and its blue site, then their variances.
void estimateCells(global float4* cells, global const float* mosaic, int width, int rows, int2 step)
{
    const int cellsPerRow = width / 2;
    FOR_EACH_INDEX(i, (rows + SPREAD_REACH) * cellsPerRow) {
        const int2 red = (int2)(2 * (i % cellsPerRow), 2 * (i / cellsPerRow) - SPREAD_REACH);
        float2 lines[2 * LIGHT_REACH + 1];
#pragma unroll
        for (int k = -LIGHT_REACH; k <= LIGHT_REACH; ++k) {
            const int2 at = red + k * step;
            lines[LIGHT_REACH + k] =
                (float2)(mosaicAt(mosaic, width, at.y, at.x), mosaicAt(mosaic, width, at.y + 1, at.x + 1));
        }
        const Estimate estimate = estimateAlongLines(lines + LIGHT_REACH, false);
        cells[i] = (float4)(estimate.difference, estimate.signalVariance);
    }
}

kernel void DBRaw_KB7_MakeGh_kernel(STRIPE_PARAMETERS, local float* scratch, global const float* mosaic,
                                    global float4* horizontal, global float* dstR, global float* dstG,
                                    global float* dstB)
{
    estimateCells(horizontal, mosaic, width, rows, (int2)(1, 0));
}

kernel void DBRaw_KB7_MakeGv_kernel(STRIPE_PARAMETERS, global const float* mosaic, global float4* vertical,
                                    global float* dstR, global float* dstG, global float* dstB)
{
    estimateCells(vertical, mosaic, width, rows, (int2)(0, 1));
}

// Green on the curve for the last pass, from SPREAD_REACH rows above the stripe to as many below; and as the picture
// has it.
kernel void DBRaw_KB7_MakeG2_kernel(STRIPE_PARAMETERS, SOURCE_PARAMETERS, global float* dstG, global float* halo,
                                    global const float4* horizontal, global const float4* vertical, WINDOW_PARAMETERS,
                                    global float* curveGreens)
{
    DECLARE_WINDOW(window);
    FOR_EACH_INDEX(i, 2 * (rows + SPREAD_REACH) * width) {
        const int y = i / width - SPREAD_REACH, x = i % width;
        float green = sampleAt(&window, y, x);
        if (!isOddSquare(y, x)) {
            const int cell = (y + SPREAD_REACH) / 2 * (width / 2) + x / 2;
            const float4 v = vertical[cell], h = horizontal[cell];
            const float4 site = (y & 1) ? (float4)(v.y, h.y, v.w, h.w) : (float4)(v.x, h.x, v.z, h.z);
            const float4 around = (float4)(sampleAt(&window, y - 1, x), sampleAt(&window, y + 1, x),
                                           sampleAt(&window, y, x - 1), sampleAt(&window, y, x + 1));
            green = clampToNeighbours(green + favourCalmer(site.lo, site.hi), around);
        }
        curveGreens[i] = green;
        if (y >= 0 && y < 2 * rows)
            dstG[y * width + x] = fromWorking(green, window.tone);
    }
}

DEFINE_RED_AND_BLUE_PASS(true)
DEFINE_BLACK_PASS(DBRaw_KB7_DBR_MakeBlack_kernel)
