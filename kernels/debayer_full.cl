// Demosaicing of stripes that have readable rows above and below them, with one work item for each result.
//
// Offsets count samples or floats. A pass that feeds another also covers the rows beyond the stripe that the other
// reads; its `...Top` parameter tells the reader at which row of such an intermediate its own first row lies. The
// passes that read the source end with the stripe's first row in the frame and the frame's rows, both counted in rows
// of the picture, so that they read the picture mirrored about its edges.
#define TONE_CURVE TONE_LOGARITHMIC

#include "debayer_double.cl"
#include "debayer_lmmse.cl"
#include "debayer_quincunx.cl"
#include "debayer_single.cl"
#include "debayer_tone.cl"

constant sampler_t kNearest = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

// ---- The standard method for the double-Bayer mosaic

#define TILE_SIZE 16
#define TILE_HALO 2
#define TILE_PITCH (TILE_SIZE + 2 * TILE_HALO)

// Green at the site of the tile's pixel `green`.
float tileSiteGreen(local const ushort* green, Levels levels)
{
    float4 rows[4];
#pragma unroll
    for (int k = 0; k < 4; ++k)
        rows[k] = NORMALISE(convert_float4(vload4(0, green + (k - 2) * TILE_PITCH - 2)), levels);
    return interpolateSiteGreen(rows[0], rows[1], rows[2], rows[3]);
}

// Row y of a stripe of `rows` rows that can be read `halo` rows beyond it.
int mirrorWithin(int y, int rows, int halo, int rowOffset, int frameRows)
{
    return clampToMosaic(mirrorRow(y, rowOffset, frameRows), -halo, rows - 1 + halo);
}

kernel void DBRaw_KA9_Kernel(global float* dstR, global float* dstG, global float* dstB, uint dstOffsetR,
                             uint dstOffsetG, uint dstOffsetB, global const ushort* srcR, global const ushort* srcG,
                             global const ushort* srcB, uint srcOffsetR, uint srcOffsetG, uint srcOffsetB,
                             local ushort* tile, int width, int rows, float black, float scale, int rowOffset,
                             int frameRows)
{
    const int x = get_global_id(0), y = get_global_id(1);
    const int tileX = get_local_id(0), tileY = get_local_id(1);
    for (int i = tileY * TILE_SIZE + tileX; i < TILE_PITCH * TILE_PITCH; i += TILE_SIZE * TILE_SIZE) {
        const int row = mirrorWithin(y - tileY + i / TILE_PITCH - TILE_HALO, rows, TILE_HALO, rowOffset, frameRows);
        tile[i] = (srcG + srcOffsetG)[row * width + mirrorColumn(x - tileX + i % TILE_PITCH - TILE_HALO, width)];
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    if (x >= width || y >= rows)
        return;

    const Levels levels = {black, scale};
    local const ushort* green = tile + (tileY + TILE_HALO) * TILE_PITCH + tileX + TILE_HALO;
    float corners[4];
#pragma unroll
    for (int k = 0; k < 4; ++k) {
        const int siteY = mirrorWithin(y + k / 2, rows, TILE_HALO, rowOffset, frameRows);
        const int siteX = mirrorColumn(x + k % 2, width);
        global const ushort* plane = isOddSquare(siteY, siteX) ? srcB + srcOffsetB : srcR + srcOffsetR;
        const float site = NORMALISE(plane[(siteY >> 1) * width + siteX], levels);
        corners[k] = tileSiteGreen(green + k / 2 * TILE_PITCH + k % 2, levels) - site;
    }
    const float3 pixel = fromCorners(NORMALISE(*green, levels), vload2(0, corners), vload2(1, corners), y, x);
    storePixel(dstR + dstOffsetR, dstG + dstOffsetG, dstB + dstOffsetB, y * width + x, pixel);
}

// ---- The standard method for the single-Bayer mosaic

// The rows of cells above and below the stripe that the first pass writes, and the rows of pixels that it can read
// beyond the stripe.
#define CELL_HALO 1
#define CELL_READ_HALO 4

// The first pass is not told the levels. Its weights need them only to put EPSILON in proportion, for which the usual
// range serves.
#define USUAL_RANGE 4096.0f

// The sample of pixel (y, x) of a single-Bayer stripe `width` pixels wide, whose planes start one row of cells above
// it.
float cellsCode(global const ushort* red, global const ushort* green, global const ushort* blue, int width, int rows,
                int rowOffset, int frameRows, int y, int x)
{
    y = mirrorWithin(y, rows, CELL_READ_HALO, rowOffset, frameRows);
    x = mirrorColumn(x, pairedWidth(width));
    const int row = (y >> 1) + CELL_HALO;
    return mosaicCode(red + row * (width / 2), green + row * width, blue + row * (width / 2), y, x);
}

// For each cell of 2 x 2 pixels, in codes: green less red and green less blue at its sites, then its two greens.
kernel void DBRaw_KB7_G_on_RB_Kernel(write_only image2d_t cells, global const ushort* srcR, global const ushort* srcG,
                                     global const ushort* srcB, uint srcOffsetR, uint srcOffsetG, uint srcOffsetB,
                                     int width, int cellRows, int rowOffset, int frameRows)
{
    const int x = get_global_id(0), y = get_global_id(1) - CELL_HALO;
    const int rows = 2 * (cellRows - 2 * CELL_HALO);
    global const ushort *red = srcR + srcOffsetR, *green = srcG + srcOffsetG, *blue = srcB + srcOffsetB;
    float patch[PATCH_SIZE * PATCH_SIZE];
#pragma unroll
    for (int cell = 0; cell < 9; ++cell) {
        const int dy = cell / 3 - 1, dx = cell % 3 - 1;
        const int top = 2 * (y + dy), left = 2 * (x + dx);
        patch[PATCH_INDEX(2 * dy + 1, 2 * dx)] =
            cellsCode(red, green, blue, width, rows, rowOffset, frameRows, top + 1, left) / USUAL_RANGE;
        patch[PATCH_INDEX(2 * dy, 2 * dx + 1)] =
            cellsCode(red, green, blue, width, rows, rowOffset, frameRows, top, left + 1) / USUAL_RANGE;
    }
    const float4 greens =
        (float4)(interpolateGreen(patch + PATCH_INDEX(0, 0)), interpolateGreen(patch + PATCH_INDEX(1, 1)),
                 patch[PATCH_INDEX(0, 1)], patch[PATCH_INDEX(1, 0)]);
    const float4 sites =
        (float4)(cellsCode(red, green, blue, width, rows, rowOffset, frameRows, 2 * y, 2 * x),
                 cellsCode(red, green, blue, width, rows, rowOffset, frameRows, 2 * y + 1, 2 * x + 1), 0.0f, 0.0f);
    write_imagef(cells, (int2)(x, y + CELL_HALO), greens * USUAL_RANGE - sites);
}

// Between two neighbouring cells, for a pixel in the first one's second half or in the second one's first half. Red
// lies in a cell's first half and blue in its second, and the greens are those of the pixel's own cell.
float4 betweenCells(float4 first, float4 second, bool inFirst)
{
    const float2 mean = 0.5f * (first.xy + second.xy);
    return inFirst ? (float4)(mean.x, first.yzw) : (float4)(second.x, mean.y, second.zw);
}

float4 cellsAlongRow(read_only image2d_t cells, int cellRow, int x)
{
    const int2 first = (int2)((x - 1) >> 1, cellRow);
    return betweenCells(read_imagef(cells, kNearest, first), read_imagef(cells, kNearest, first + (int2)(1, 0)), x & 1);
}

kernel void DBRaw_KB7_RB_Kernel(global float* dstR, global float* dstG, global float* dstB, uint dstOffsetR,
                                uint dstOffsetG, uint dstOffsetB, read_only image2d_t cells, int cellsTop,
                                global const ushort* srcR, global const ushort* srcB, uint srcOffsetR, uint srcOffsetB,
                                int width, int rows, float black, float scale)
{
    const int x = get_global_id(0), y = get_global_id(1);
    const int column = mirrorColumn(x, pairedWidth(width)); // Where pixel x reads; see pairedWidth.
    const int cellRow = cellsTop + ((y - 1) >> 1);
    const float4 here =
        betweenCells(cellsAlongRow(cells, cellRow, column), cellsAlongRow(cells, cellRow + 1, column), y & 1);

    const int site = y / 2 * (width / 2) + (column >> 1);
    float green = (y & 1) ? here.w : here.z;
    if (!isOddSquare(y, column))
        green = (y & 1) ? srcB[srcOffsetB + site] + here.y : srcR[srcOffsetR + site] + here.x;
    const Levels levels = {black, scale};
    storePixel(dstR + dstOffsetR, dstG + dstOffsetG, dstB + dstOffsetB, y * width + x,
               NORMALISE(fromDifferences(green, here.xy), levels));
}

// ---- The high-quality method for the single-Bayer mosaic. Of two lanes the first is vertical, the second horizontal.
//
// In bright highlights the entries of the CPU's inverse table lie far apart, and the last bit of a pixel decides which
// one is taken. So every sum here has the order of the CPU's, and every result its bits.

// The rows of pixels above and below the stripe that the first pass writes.
#define MOSAIC_HALO 6

// Joins the three planes into one mosaic on the tone curve, from the planes MOSAIC_HALO rows above the stripe on. The
// mosaic has `mosaicLeft` columns more on each side than the picture's whole pairs of columns, the picture being
// `width` pixels wide; so do the intermediates made from it.
kernel void DBRaw_KB7_HQ_Input_Kernel(global float* mosaic, global const ushort* srcR, global const ushort* srcG,
                                      global const ushort* srcB, uint srcOffsetR, uint srcOffsetG, uint srcOffsetB,
                                      int width, int rows, int rowOffset, int frameRows, global const float* tables,
                                      int mosaicLeft)
{
    const int x = get_global_id(0), y = get_global_id(1);
    const int source = mirrorWithin(y - MOSAIC_HALO, rows - 2 * MOSAIC_HALO, MOSAIC_HALO, rowOffset, frameRows);
    const int siteRow = (source + MOSAIC_HALO) >> 1;
    const int columns = pairedWidth(width);
    const float code =
        mosaicCode(srcR + srcOffsetR + siteRow * (width / 2), srcG + srcOffsetG + siteRow * width,
                   srcB + srcOffsetB + siteRow * (width / 2), source, mirrorColumn(x - mosaicLeft, columns));
    const Tone tone = {{0.0f, 1.0f}, tables}; // The curve includes the black level.
    mosaic[y * (columns + 2 * mosaicLeft) + x] = toWorking(code, tone);
}

// The samples `distance` rows below and `distance` columns to the right of column `x` of a row.
float2 loadCross(global const float* row, int width, int x, int distance)
{
    return (float2)(row[distance * width + x], row[mirrorColumn(x + distance, width)]);
}

// For each pixel, its two raw and its two smoothed differences.
kernel void DBRaw_KB7_HQ_Update_1_and_2_Kernel(write_only image2d_t estimates, global const float* mosaic,
                                               int mosaicTop, int width, int rows)
{
    const int x = get_global_id(0), y = get_global_id(1);
    float2 lines[5];
#pragma unroll
    for (int k = 0; k < 5; ++k)
        lines[k] = loadCross(mosaic + (mosaicTop + y) * width, width, x, k - 2);
    const bool isGreen = isOddSquare(y, x);
    const float2 raw[3] = {plainDifference(lines + 1, !isGreen), plainDifference(lines + 2, isGreen),
                           plainDifference(lines + 3, !isGreen)};
    write_imagef(estimates, (int2)(x, y), (float4)(raw[1], smoothThree(raw + 1)));
}

// For each pixel, green and green less the pixel's own sample.
kernel void DBRaw_KB7_HQ_Update3_Kernel(global float* greens, global float* differences, global const float* mosaic,
                                        read_only image2d_t estimates, int mosaicTop, int estimatesTop, int width,
                                        int rows)
{
    const int x = get_global_id(0), y = get_global_id(1);
    global const float* row = mosaic + (mosaicTop + y) * width;
    float green = row[x];
    if (!isOddSquare(y, x)) {
        float2 raw[WINDOW_SIZE], smooth[WINDOW_SIZE];
#pragma unroll
        for (int k = -WINDOW_REACH; k <= WINDOW_REACH; ++k) {
            const float4 vertical = read_imagef(estimates, kNearest, (int2)(x, estimatesTop + y + k));
            const float4 horizontal =
                read_imagef(estimates, kNearest, (int2)(mirrorColumn(x + k, width), estimatesTop + y));
            raw[WINDOW_REACH + k] = (float2)(vertical.x, horizontal.y);
            smooth[WINDOW_REACH + k] = (float2)(vertical.z, horizontal.w);
        }
        const Estimate estimate = estimateInWindow(smooth + WINDOW_REACH, raw + WINDOW_REACH);
        const float4 around = (float4)(loadCross(row, width, x, -1), loadCross(row, width, x, 1));
        const float2 variance = estimate.signalVariance;
        const float2 shares = divideExactly(variance + EPSILON, (float2)(variance.x + variance.y + 2.0f * EPSILON));
        green = clampToNeighbours(green + blend(estimate.difference, shares.x), around);
    }
    greens[y * width + x] = green;
    differences[y * width + x] = green - row[x];
}

// `greensLeft` is the column of the greens and differences at which the picture's first lies. They cover its whole
// pairs of columns; an odd width's last column reads them mirrored.
kernel void DBRaw_KB7_HQ_Output_Kernel(global float* dstR, global float* dstG, global float* dstB, uint dstOffset,
                                       global const float* greens, global const float* differences, int greensTop,
                                       int width, int rows, float black, float scale, global const float* tables,
                                       int greensLeft)
{
    const int x = get_global_id(0), y = get_global_id(1);
    const int greensWidth = pairedWidth(width) + 2 * greensLeft;
    const int row = (greensTop + y) * greensWidth;
    float around[SPREAD_SIZE * SPREAD_SIZE];
#pragma unroll
    for (int k = 0; k < SPREAD_SIZE * SPREAD_SIZE; ++k) {
        const int dy = k / SPREAD_SIZE - SPREAD_REACH, dx = k % SPREAD_SIZE - SPREAD_REACH;
        around[k] = differences[row + dy * greensWidth + mirrorColumn(greensLeft + x + dx, greensWidth)];
    }
    const Tone tone = {{black, scale}, tables};
    const float3 pixel =
        fromDifferences(greens[row + mirrorColumn(greensLeft + x, greensWidth)], spreadDifferences(around, y, x, true));
    storePixel(dstR + dstOffset, dstG + dstOffset, dstB + dstOffset, y * width + x, toOutput(pixel, tone));
}
