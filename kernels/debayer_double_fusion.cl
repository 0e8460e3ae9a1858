// The first two passes of the high-quality and of the double-resolution method for the double-Bayer mosaic.
//
// The first sees where the frame ends, and mirrors the picture there. The second treats each stripe as the top of a
// picture, which it mirrors, and goes on for some rows into the next. The pass after them replaces what that gets wrong
// in the first rows of a stripe below the frame's first by those that the stripe above went on to. Fused differences
// beyond the picture's first and last columns are computed where they are needed.
//
// The estimates along the diagonals are cheaper to recompute than to store, which leaves two work buffers spare.
#include "debayer_double.cl"
#include "debayer_lmmse.cl"
#include "debayer_tone.cl"

#define ROWS_FROM_NEXT_STRIPE 6

// The columns beyond each edge of the picture whose fused differences the passes after fusion read.
#define FUSED_MARGIN 2

// The rows above and below a site on which its fused difference depends.
#define FUSED_REACH(full) (((full) ? FULL_REACH : LIGHT_REACH) / 2)

// Each pixel's green and site sample, on the working scale.
#define DEFINE_SAMPLE_PASS(name)                                                                                       \
    kernel void name(global float* spare1, global float* spare2, int doubleWidth, int pitch, int rows,                 \
                     local float* scratch, global const ushort* srcR, global const ushort* srcG,                       \
                     global const ushort* srcB, global const ushort* nextR, global const ushort* nextG,                \
                     global const ushort* nextB, float black, float white, global float* fused,                        \
                     global float2* samples, global const ushort* previousR, global const ushort* previousG,           \
                     global const ushort* previousB, int rowOffset, int frameRows, global const float* tables)         \
    {                                                                                                                  \
        const DoubleBayerWindow window = {                                                                             \
            {srcR, nextR, previousR}, {srcG, nextG, previousG}, {srcB, nextB, previousB}, doubleWidth / 2, rows};      \
        convertSamples(samples, &window, makeTone(black, white, tables), rowOffset, frameRows);                        \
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

// Rows so far below the frame that no pixel in it depends on them stay within the three stripes.
void convertSamples(global float2* samples, const DoubleBayerWindow* window, Tone tone, int rowOffset, int frameRows)
{
    const int rows = window->rows;
    FOR_EACH_INDEX(i, (rows + ROWS_FROM_NEXT_STRIPE) * window->width) {
        const int y = clampToMosaic(mirrorRow(i / window->width, rowOffset, frameRows), -rows, 2 * rows - 1);
        const int x = i % window->width;
        samples[i] = (float2)(toWorking(greenCode(window, y, x), tone), toWorking(siteCode(window, y, x), tone));
    }
}

// At any column, and at any row from the stripe's first less FULL_REACH on.
float fuseDiagonals(global const float2* samples, int width, int y, int x, bool full)
{
    // Steps of half a diagonal lead from a site to a green and on to the next site.
    float2 diagonals[2 * FULL_REACH + 1];
#pragma unroll
    for (int k = -FULL_REACH; k <= FULL_REACH; ++k) {
        if (!full && abs(k) > LIGHT_REACH)
            continue;
        global const float2* row = samples + mirrorIntoMosaic(y + (k >> 1), 0, INT_MAX) * width;
        const float2 rising = row[mirrorColumn(x - ((k + 1) >> 1), width)];
        const float2 falling = row[mirrorColumn(x + (k >> 1), width)];
        diagonals[FULL_REACH + k] = (k & 1) ? (float2)(rising.x, falling.x) : (float2)(rising.y, falling.y);
    }
    const Estimate estimate = estimateAlongLines(diagonals + FULL_REACH, full);
    return favourCalmer(estimate.difference, full ? estimate.errorVariance : estimate.signalVariance);
}

// Where the fused differences of a stripe lie: in `seam` for its first `seamRows` rows and as many above them, in rows
// that reach FUSED_MARGIN columns beyond each edge; else in `fused`. Columns and rows beyond the picture that neither
// holds are computed from the samples.
typedef struct {
    global const float* fused;
    global const float* seam;
    global const float2* samples;
    int width, seamRows;
    bool full;
} FusedRows;

float fusedAt(const FusedRows* from, int y, int x)
{
    if (y < from->seamRows)
        return from->seam[(y + from->seamRows) * (from->width + 2 * FUSED_MARGIN) + x + FUSED_MARGIN];
    if (y < 0 || x < 0 || x >= from->width)
        return fuseDiagonals(from->samples, from->width, y, x, from->full);
    return from->fused[y * from->width + x];
}

// The values of columns x - 1 to x + 2.
float4 loadAround(const FusedRows* from, int y, int x)
{
    return (float4)(fusedAt(from, y, x - 1), fusedAt(from, y, x), fusedAt(from, y, x + 1), fusedAt(from, y, x + 2));
}

// Hands the rows around the seam below the stripe to the next, with FUSED_MARGIN columns beyond each edge.
void writeSeam(global float* seam, const FusedRows* from, int rows, int seamRows)
{
    const int pitch = from->width + 2 * FUSED_MARGIN;
    const FusedRows own = {from->fused, 0, from->samples, from->width, INT_MIN, from->full};
    FOR_EACH_INDEX(i, 2 * seamRows * pitch)
        seam[i] = fusedAt(&own, rows - seamRows + i / pitch, i % pitch - FUSED_MARGIN);
}

// The difference for the colour that the sites `middle.yz` lack: the mean of their four nearest neighbours'.
float2 otherColourDifferences(float4 above, float4 middle, float4 below)
{
    return 0.25f * (above.yz + middle.xy + middle.zw + below.yz);
}
