// The first two passes of the high-quality and of the double-resolution method for the double-Bayer mosaic.
//
// They see neither the previous stripe nor where the frame ends, so they treat each stripe as the top of a picture and
// go on for some rows into the next. The pass after them replaces what that gets wrong: the first rows by those that
// the previous stripe went on to, and the rows that reach below the frame by earlier ones.
//
// The estimates along the diagonals are cheaper to recompute than to store, which leaves two work buffers spare.
#include "debayer_double.cl"
#include "debayer_lmmse.cl"
#include "debayer_tone.cl"

#define ROWS_FROM_NEXT_STRIPE 6

// The rows above and below a site on which its fused difference depends.
#define FUSED_REACH(full) (((full) ? FULL_REACH : LIGHT_REACH) / 2)

// Each pixel's green and site sample, on the working scale.
#define DEFINE_SAMPLE_PASS(name)                                                                                       \
    kernel void name(global float* spare1, global float* spare2, int doubleWidth, int pitch, int rows,                 \
                     local float* scratch, global const ushort* srcR, global const ushort* srcG,                       \
                     global const ushort* srcB, global const ushort* nextR, global const ushort* nextG,                \
                     global const ushort* nextB, float black, float white, global float* fused,                        \
                     global float2* samples)                                                                           \
    {                                                                                                                  \
        const DoubleBayerWindow window = {                                                                             \
            {srcR, nextR, srcR}, {srcG, nextG, srcG}, {srcB, nextB, srcB}, doubleWidth / 2, rows};                     \
        convertSamples(samples, &window, makeLevels(black, white));                                                    \
    }

// Each site's green less its colour, fused from the estimates along its two diagonals.
#define DEFINE_FUSION_PASS(name, full)                                                                                 \
    kernel void name(global float* fused, global const float2* samples, global float* spare1, global float* spare2,    \
                     int doubleWidth, int rows, local float* scratch)                                                  \
    {                                                                                                                  \
        const int width = doubleWidth / 2;                                                                             \
        FOR_EACH_INDEX(i, (rows + ROWS_FROM_NEXT_STRIPE - FUSED_REACH(full)) * width)                                  \
            fused[i] = fuseDiagonals(samples, width, i / width, i % width, full);                                      \
    }

void convertSamples(global float2* samples, const DoubleBayerWindow* window, Levels levels)
{
    FOR_EACH_INDEX(i, (window->rows + ROWS_FROM_NEXT_STRIPE) * window->width) {
        const int y = i / window->width, x = i % window->width;
        samples[i] = (float2)(toWorking(greenCode(window, y, x), levels), toWorking(siteCode(window, y, x), levels));
    }
}

float fuseDiagonals(global const float2* samples, int width, int y, int x, bool full)
{
    // Steps of half a diagonal lead from a site to a green and on to the next site.
    float2 diagonals[2 * FULL_REACH + 1];
#pragma unroll
    for (int k = -FULL_REACH; k <= FULL_REACH; ++k) {
        if (!full && abs(k) > LIGHT_REACH)
            continue;
        global const float2* row = samples + clampToMosaic(y + (k >> 1), 0, INT_MAX) * width;
        const float2 rising = row[clampColumn(x - ((k + 1) >> 1), width)];
        const float2 falling = row[clampColumn(x + (k >> 1), width)];
        diagonals[FULL_REACH + k] = (k & 1) ? (float2)(rising.x, falling.x) : (float2)(rising.y, falling.y);
    }
    const Estimate estimate = estimateAlongLines(diagonals + FULL_REACH, full);
    return favourCalmer(estimate.difference, full ? estimate.errorVariance : estimate.signalVariance);
}

// The values of columns x - 1 to x + 2.
float4 loadAround(global const float* row, int x, int width)
{
    return (float4)(row[clampColumn(x - 1, width)], row[x], row[clampColumn(x + 1, width)],
                    row[clampColumn(x + 2, width)]);
}

// The difference for the colour that the sites `middle.yz` lack: the mean of their four nearest neighbours'.
float2 otherColourDifferences(float4 above, float4 middle, float4 below)
{
    return 0.25f * (above.yz + middle.xy + middle.zw + below.yz);
}
