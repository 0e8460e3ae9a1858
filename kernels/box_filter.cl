// One work item per output pixel. A block may lie across several stripes, which then sum it in turn: work items of
// row `dstHeight` sum the block that the stripe ends inside, and leave the sums in `carryOut` for the next stripe.
//
// A block is summed in pieces of at most `PIECE_SAMPLES` samples: whole rows, or runs of a row wider than that. Each
// piece is a plain sum, and the pieces are added up as an unevaluated sum of two floats, so that a block of millions
// of samples keeps its mean. The host cuts the blocks in the same way and adds in the same order with the same
// operations, and gets the same bits; nothing may fuse or reorder them.
//
// Blocks 1, 2, 4 or 8 columns wide that take several pieces add a piece's rows column by column, and add up the columns
// once the piece is whole, in this order:
//     2 columns: c0 + c1
//     4 columns: ((c0 + c1) + c2) + c3
//     8 columns: (((c0 + c4) + (c1 + c5)) + (c2 + c6)) + (c3 + c7)
// and blocks whose rows are two or more whole runs add up each run of 16 columns in the same way:
//     d_j = ((c_j + c_(j+4)) + c_(j+8)) + c_(j+12), then ((d0 + d1) + d2) + d3
//
// `carryIn` and `carryOut` hold the running sums of one row of blocks for R, G and B, one after another: first the
// sums of the pieces folded in, then their errors, then the pieces in hand, a source row's width for each plane: the
// plain sum of a piece at its block's index, or the columns of a piece added column by column at theirs.
#pragma OPENCL FP_CONTRACT OFF

#define PIECE_SAMPLES 16u
// The sum of the pieces takes in its error after so many pieces.
#define PIECES_PER_RENORMALISATION 16u

/// The sum of the pieces so far in `x`, its error in `y`, the piece in hand in `z`. `x` alone is the plain sum of the
/// pieces, so that it is infinite or NaN where a plain sum would be; `y` is then NaN, and is left out.
typedef float3 BlockSum;

/// Adds the piece in hand to the sum, and the rounding error of that addition, which TwoSum finds exactly, to the
/// error.
BlockSum fold(BlockSum s)
{
    const float total = s.x + s.z;
    const float piecePart = total - s.x;
    const float sumPart = total - piecePart;
    return (BlockSum)(total, s.y + ((s.x - sumPart) + (s.z - piecePart)), 0.0f);
}

/// Takes the error into the sum, and keeps what the sum cannot hold.
BlockSum renormalise(BlockSum s)
{
    const float kept = isfinite(s.x) ? s.y : 0.0f;
    const float total = s.x + kept;
    return (BlockSum)(total, (s.x - total) + kept, s.z);
}

#define MAX_COLUMNS 8

bool addsByColumns(uint scaleX, uint scaleY)
{
    const bool wholeBlock = scaleX <= PIECE_SAMPLES && PIECE_SAMPLES / scaleX >= scaleY;
    return !wholeBlock && (scaleX == 1 || scaleX == 2 || scaleX == 4 || scaleX == 8);
}

float columnsTotal(const float* c, uint scaleX)
{
    if (scaleX == 1)
        return c[0];
    if (scaleX == 2)
        return c[0] + c[1];
    if (scaleX == 4)
        return ((c[0] + c[1]) + c[2]) + c[3];
    return (((c[0] + c[4]) + (c[1] + c[5])) + (c[2] + c[6])) + (c[3] + c[7]);
}

float runTotal(__global const float* c)
{
    float d[4];
    for (uint j = 0; j < 4; ++j)
        d[j] = ((c[j] + c[j + 4]) + c[j + 8]) + c[j + 12];
    return ((d[0] + d[1]) + d[2]) + d[3];
}

/// Adds the rows `first` .. `end` - 1 of a block, whose top row is `top`, to `s`, each from left to right.
/// `columns` holds the columns of the piece in hand where the pieces are added column by column.
BlockSum addBlockRows(BlockSum s, float* columns, __global const float* block, uint stride, uint scaleX, uint scaleY,
                      int top, uint first, uint end)
{
    const uint runWidth = min(scaleX, PIECE_SAMPLES);
    const uint runsPerRow = (scaleX + runWidth - 1) / runWidth;
    const uint rowsPerPiece = max(PIECE_SAMPLES / scaleX, 1u);
    if (addsByColumns(scaleX, scaleY)) {
        for (uint y = first; y < end; ++y) {
            const uint row = (uint)((int)y - top);
            for (uint i = 0; i < scaleX; ++i)
                columns[i] += block[y * stride + i];
            if ((row + 1) % rowsPerPiece == 0 || row + 1 == scaleY) {
                s.z = columnsTotal(columns, scaleX);
                for (uint i = 0; i < scaleX; ++i)
                    columns[i] = 0.0f;
                s = fold(s);
                if ((row / rowsPerPiece + 1) % PIECES_PER_RENORMALISATION == 0)
                    s = renormalise(s);
            }
        }
        return s;
    }
    for (uint y = first; y < end; ++y) {
        const uint row = (uint)((int)y - top);
        const bool endsPiece = (row + 1) % rowsPerPiece == 0 || row + 1 == scaleY;
        for (uint run = 0; run < runsPerRow; ++run) {
            const uint x = run * runWidth;
            const uint runEnd = min(x + runWidth, scaleX);
            if (runsPerRow > 1 && scaleX % PIECE_SAMPLES == 0) {
                s.z = runTotal(block + y * stride + x);
            } else {
                for (uint i = x; i < runEnd; ++i)
                    s.z += block[y * stride + i];
            }
            if (endsPiece) {
                s = fold(s);
                const uint piece = rowsPerPiece > 1 ? row / rowsPerPiece : row * runsPerRow + run;
                if ((piece + 1) % PIECES_PER_RENORMALISATION == 0)
                    s = renormalise(s);
            }
        }
    }
    return s;
}

/// Of a block whose pieces were all folded in.
float totalOf(BlockSum s)
{
    return isfinite(s.x) ? s.x + s.y : s.x;
}

__kernel void kernel_boxFilterCL(__global const float* srcR, __global const float* srcG, __global const float* srcB,
                                 uint srcR_type_offset, uint srcG_type_offset, uint srcB_type_offset,
                                 __global float* dstR, __global float* dstG, __global float* dstB,
                                 uint dstR_type_offset, uint dstG_type_offset, uint dstB_type_offset, uint dstWidth,
                                 uint dstHeight, uint scaledownWidth, uint scaledownHeight,
                                 __global const float* carryIn, __global float* carryOut, uint carriedRows,
                                 uint srcRows)
{
    const uint index = get_global_id(0);
    const uint x = index % dstWidth;
    const uint y = index / dstWidth;
    if (y > dstHeight)
        return;

    // The first block began `carriedRows` rows above the stripe.
    const int top = (int)(y * scaledownHeight) - (int)carriedRows;
    const uint first = max(top, 0);
    const uint end = min(top + (int)scaledownHeight, (int)srcRows);
    const bool carried = y == 0 && carriedRows != 0;

    const uint stride = dstWidth * scaledownWidth;
    const uint block = x * scaledownWidth;
    const uint part = 3 * dstWidth;
    // Where the pieces in hand of each plane lie in the carried sums.
    const uint inHand[3] = {2 * part + x, 2 * part + stride + x, 2 * part + 2 * stride + x};
    const bool byColumns = addsByColumns(scaledownWidth, scaledownHeight);
    __global const float* src[3] = {srcR + srcR_type_offset, srcG + srcG_type_offset, srcB + srcB_type_offset};
    float total[3];
    for (uint p = 0; p < 3; ++p) {
        BlockSum sum = (BlockSum)(0.0f);
        float columns[MAX_COLUMNS] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        if (carried) {
            sum = (BlockSum)(carryIn[p * dstWidth + x], carryIn[part + p * dstWidth + x], 0.0f);
            if (byColumns) {
                for (uint i = 0; i < scaledownWidth; ++i)
                    columns[i] = carryIn[inHand[p] - x + block + i];
            } else {
                sum.z = carryIn[inHand[p]];
            }
        }
        sum = addBlockRows(sum, columns, src[p] + block, stride, scaledownWidth, scaledownHeight, top, first, end);
        if (y == dstHeight) {
            carryOut[p * dstWidth + x] = sum.x;
            carryOut[part + p * dstWidth + x] = sum.y;
            if (byColumns) {
                for (uint i = 0; i < scaledownWidth; ++i)
                    carryOut[inHand[p] - x + block + i] = columns[i];
            } else {
                carryOut[inHand[p]] = sum.z;
            }
        }
        total[p] = totalOf(sum);
    }
    if (y == dstHeight)
        return;
    const float area = (float)scaledownWidth * (float)scaledownHeight;
    dstR[dstR_type_offset + index] = total[0] / area;
    dstG[dstG_type_offset + index] = total[1] / area;
    dstB[dstB_type_offset + index] = total[2] / area;
}
