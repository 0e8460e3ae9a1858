// The passes that both methods for the single-Bayer mosaic share when they work on a window of three stripes.
//
// `rows`, `rowOffset` and `frameRows` count the rows of the source planes, each a pair of pixel rows. Nothing is handed
// from one stripe to the next: each pass goes as far beyond the stripe as the following ones read.
#include "debayer_single.cl"
#include "debayer_tone.cl"

// The pixel rows above and below the stripe in the mosaic that the first pass writes.
#define MOSAIC_HALO 6

typedef struct {
    PlaneWindow red, green, blue;
    int width, rows, rowOffset, frameRows;
    Levels levels;
} SingleBayerWindow;

// The parameters with which every pass begins, those of the passes that read the source, and the window they make.
#define STRIPE_PARAMETERS int width, int rows, float black, float white
#define SOURCE_PARAMETERS                                                                                              \
    local float *scratch1, local float *scratch2, global const ushort *srcR, global const ushort *srcG,                \
        global const ushort *srcB, global const ushort *nextR, global const ushort *nextG, global const ushort *nextB, \
        global const ushort *previousR, global const ushort *previousG, global const ushort *previousB
#define DECLARE_WINDOW(name)                                                                                           \
    const SingleBayerWindow name = {{srcR, nextR, previousR},                                                          \
                                    {srcG, nextG, previousG},                                                          \
                                    {srcB, nextB, previousB},                                                          \
                                    width,                                                                             \
                                    rows,                                                                              \
                                    rowOffset,                                                                         \
                                    frameRows,                                                                         \
                                    makeLevels(black, white)}

// Pixel (y, x) of the stripe, or a nearby one of its colour when it lies outside the frame; on the working scale.
float sampleAt(const SingleBayerWindow* window, int y, int x)
{
    const int width = window->width, rows = window->rows;
    const int row = clamp(y >> 1, -window->rowOffset, window->frameRows - window->rowOffset - 1);
    const float code =
        mosaicCode(windowRow(window->red, row, rows, width / 2), windowRow(window->green, row, rows, width),
                   windowRow(window->blue, row, rows, width / 2), y, clampColumn(x, width));
    return toWorking(code, window->levels);
}

// Joins the three planes into one mosaic, and writes it for each of two later readers.
#define DEFINE_MOSAIC_PASS(name)                                                                                       \
    kernel void name(STRIPE_PARAMETERS, SOURCE_PARAMETERS, global float* mosaic, global float* copy,                   \
                     global float* dstR, global float* dstG, global float* dstB, int rowOffset, int frameRows)         \
    {                                                                                                                  \
        DECLARE_WINDOW(window);                                                                                        \
        FOR_EACH_INDEX(i, 2 * (rows + MOSAIC_HALO) * width)                                                            \
            mosaic[i] = copy[i] = sampleAt(&window, i / width - MOSAIC_HALO, i % width);                               \
    }

float mosaicAt(global const float* mosaic, int width, int y, int x)
{
    return mosaic[(y + MOSAIC_HALO) * width + clampColumn(x, width)];
}

// Finished, normalised green goes straight to the destination; the rows just outside the stripe go to `halo`.
global float* greenRow(global float* dstG, global float* halo, int width, int rows, int y)
{
    if (y >= 0 && y < 2 * rows)
        return dstG + y * width;
    return halo + (SPREAD_REACH + (y < 0 ? y : y - 2 * rows)) * width;
}

// Local memory holds a band's last rows of differences: one more than are read, so that one barrier a row is enough.
#define RING_ROWS (SPREAD_SIZE + 1)
#define RING_ROW(y) (ring + ((y) + RING_ROWS) % RING_ROWS * GROUP_SIZE + get_local_id(0))

void makeRedAndBlue(const SingleBayerWindow* window, local float* ring, global float* dstR, global float* dstG,
                    global float* dstB, global float* halo, bool smooth)
{
    const int width = window->width;
    const int x = clampColumn(bandColumn(), width);
    const Levels levels = window->levels;

    // Each turn takes in row y + 2 and writes row y; `greens` holds this column's rows y to y + 2.
    float3 greens = (float3)(0.0f);
    for (int y = -2 * SPREAD_REACH; y < 2 * window->rows; ++y) {
        const int newest = y + SPREAD_REACH;
        const float code = greenRow(dstG, halo, width, window->rows, newest)[x] / levels.scale + levels.black;
        greens = (float3)(greens.yz, toWorking(fmax(code, 0.0f), levels));
        *RING_ROW(newest) = greens.z - sampleAt(window, newest, x);
        barrier(CLK_LOCAL_MEM_FENCE);

        if (y >= 0 && ownsBandColumn(width)) {
            float around[SPREAD_SIZE * SPREAD_SIZE];
#pragma unroll
            for (int k = 0; k < SPREAD_SIZE * SPREAD_SIZE; ++k)
                around[k] = RING_ROW(y + k / SPREAD_SIZE - SPREAD_REACH)[k % SPREAD_SIZE - SPREAD_REACH];
            const float3 pixel = toOutput(fromDifferences(greens.x, spreadDifferences(around, y, x, smooth)), levels);
            dstR[y * width + x] = pixel.x;
            dstB[y * width + x] = pixel.z;
        }
    }
}

#define DEFINE_RED_AND_BLUE_PASS(smooth)                                                                               \
    kernel void DBRaw_KB7_MakeRB_kernel(STRIPE_PARAMETERS, SOURCE_PARAMETERS, global float* dstR, global float* dstG,  \
                                        global float* dstB, global float* spare1, global float* spare2,                \
                                        global float* spare3, global float* spare4, global float* halo,                \
                                        global float* spare5, int rowOffset, int frameRows)                            \
    {                                                                                                                  \
        DECLARE_WINDOW(window);                                                                                        \
        makeRedAndBlue(&window, scratch2, dstR, dstG, dstB, halo, smooth);                                             \
    }

#define DEFINE_BLACK_PASS(name)                                                                                        \
    kernel void name(int width, int rows, global float* dstR, global float* dstG, global float* dstB, int rowOffset,   \
                     int frameRows)                                                                                    \
    {                                                                                                                  \
        clearRowsOutside(dstR, dstG, dstB, 2 * width, rows, rowOffset, frameRows);                                     \
    }
