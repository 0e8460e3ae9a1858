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
    Tone tone;
} SingleBayerWindow;

// The parameters with which every pass begins, those of the passes that read the source, and the window they make.
#define STRIPE_PARAMETERS int width, int rows, float black, float white
#define SOURCE_PARAMETERS                                                                                              \
    local float *scratch1, local float *scratch2, global const ushort *srcR, global const ushort *srcG,                \
        global const ushort *srcB, global const ushort *nextR, global const ushort *nextG, global const ushort *nextB, \
        global const ushort *previousR, global const ushort *previousG, global const ushort *previousB
// These passes end with the stripe's place in the frame and the tone tables, of which the standard method has none.
#define WINDOW_PARAMETERS int rowOffset, int frameRows, global const float *tables
#define DECLARE_WINDOW(name)                                                                                           \
    const SingleBayerWindow name = {{srcR, nextR, previousR},                                                          \
                                    {srcG, nextG, previousG},                                                          \
                                    {srcB, nextB, previousB},                                                          \
                                    width,                                                                             \
                                    rows,                                                                              \
                                    rowOffset,                                                                         \
                                    frameRows,                                                                         \
                                    makeTone(black, white, tables)}

// Pixel (y, x) of the stripe, the picture being mirrored about its edges; on the working scale. Rows so far beyond
// the frame that no pixel in it depends on them stay within the three stripes.
float sampleAt(const SingleBayerWindow* window, int y, int x)
{
    const int width = window->width, rows = window->rows;
    const int frameRows = window->frameRows - window->rowOffset;
    y = clampToMosaic(mirrorIntoMosaic(y, -2 * window->rowOffset, 2 * frameRows - 1), -2 * rows, 4 * rows - 1);
    x = mirrorColumn(x, width);
    const int row = y >> 1;
    const float code =
        mosaicCode(windowRow(window->red, row, rows, width / 2), windowRow(window->green, row, rows, width),
                   windowRow(window->blue, row, rows, width / 2), y, x);
    return toWorking(code, window->tone);
}

// Joins the three planes into one mosaic, and writes it for each of two later readers.
#define DEFINE_MOSAIC_PASS(name)                                                                                       \
    kernel void name(STRIPE_PARAMETERS, SOURCE_PARAMETERS, global float* mosaic, global float* copy,                   \
                     global float* dstR, global float* dstG, global float* dstB, WINDOW_PARAMETERS)                    \
    {                                                                                                                  \
        DECLARE_WINDOW(window);                                                                                        \
        FOR_EACH_INDEX(i, 2 * (rows + MOSAIC_HALO) * width)                                                            \
            mosaic[i] = copy[i] = sampleAt(&window, i / width - MOSAIC_HALO, i % width);                               \
    }

float mosaicAt(global const float* mosaic, int width, int y, int x)
{
    return mosaic[(y + MOSAIC_HALO) * width + mirrorColumn(x, width)];
}

// Where the passes after green find the green of each pixel row, from SPREAD_REACH rows above the stripe to as many
// below it: in one plane of their own, or in the destination with the rows outside the stripe in `outside`.
typedef struct {
    global float* inside;
    global float* outside;
    int width, rows;
} Greens;

global float* greenRow(Greens greens, int y)
{
    if (!greens.outside || (y >= 0 && y < 2 * greens.rows))
        return greens.inside + y * greens.width;
    return greens.outside + (SPREAD_REACH + (y < 0 ? y : y - 2 * greens.rows)) * greens.width;
}

// Local memory holds a band's last rows of differences: one more than are read, so that one barrier a row is enough.
#define RING_ROWS (SPREAD_SIZE + 1)
#define RING_ROW(y) (ring + ((y) + RING_ROWS) % RING_ROWS * GROUP_SIZE + get_local_id(0))

// Red and blue from green, which `greens` holds on the working scale.
void makeRedAndBlue(const SingleBayerWindow* window, local float* ring, global float* dstR, global float* dstB,
                    Greens greens, bool smooth)
{
    const int width = window->width;
    const int x = mirrorColumn(bandColumn(), width);

    // Each turn takes in row y + 2 and writes row y; `column` holds this column's greens of rows y to y + 2.
    float3 column = (float3)(0.0f);
    for (int y = -2 * SPREAD_REACH; y < 2 * window->rows; ++y) {
        const int newest = y + SPREAD_REACH;
        column = (float3)(column.yz, greenRow(greens, newest)[x]);
        *RING_ROW(newest) = column.z - sampleAt(window, newest, x);
        barrier(CLK_LOCAL_MEM_FENCE);

        if (y >= 0 && ownsBandColumn(width)) {
            float around[SPREAD_SIZE * SPREAD_SIZE];
#pragma unroll
            for (int k = 0; k < SPREAD_SIZE * SPREAD_SIZE; ++k)
                around[k] = RING_ROW(y + k / SPREAD_SIZE - SPREAD_REACH)[k % SPREAD_SIZE - SPREAD_REACH];
            const float3 differences = fromDifferences(column.x, spreadDifferences(around, y, x, smooth));
            const float3 pixel = toOutput(differences, window->tone);
            dstR[y * width + x] = pixel.x;
            dstB[y * width + x] = pixel.z;
        }
    }
}

// `curveGreens`, where the method keeps green on its curve apart from the destination, starts SPREAD_REACH rows
// above the stripe.
#define DEFINE_RED_AND_BLUE_PASS(smooth)                                                                               \
    kernel void DBRaw_KB7_MakeRB_kernel(STRIPE_PARAMETERS, SOURCE_PARAMETERS, global float* dstR, global float* dstG,  \
                                        global float* dstB, global float* spare1, global float* spare2,                \
                                        global float* spare3, global float* spare4, global float* halo,                \
                                        global float* spare5, WINDOW_PARAMETERS, global float* curveGreens)            \
    {                                                                                                                  \
        DECLARE_WINDOW(window);                                                                                        \
        const Greens greens = curveGreens ? (Greens){curveGreens + SPREAD_REACH * width, 0, width, rows}               \
                                          : (Greens){dstG, halo, width, rows};                                         \
        makeRedAndBlue(&window, scratch2, dstR, dstB, greens, smooth);                                                 \
    }

#define DEFINE_BLACK_PASS(name)                                                                                        \
    kernel void name(int width, int rows, global float* dstR, global float* dstG, global float* dstB, int rowOffset,   \
                     int frameRows)                                                                                    \
    {                                                                                                                  \
        clearRowsOutside(dstR, dstG, dstB, 2 * width, rows, rowOffset, frameRows);                                     \
    }
