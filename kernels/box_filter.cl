// One work item per output pixel. A block may lie across several stripes, which then sum it in turn: work items of
// row `dstHeight` sum the block that the stripe ends inside, and leave the sums in `carryOut` for the next stripe.
//
// `carryIn` and `carryOut` hold the sums of one row of blocks for R, G and B, one after another.

/// Adds the rows `first` .. `end` - 1 of a block to `sum`, each from left to right.
float addBlockRows(float sum, __global const float* block, uint stride, uint width, uint first, uint end)
{
    for (uint y = first; y < end; ++y) {
        for (uint x = 0; x < width; ++x)
            sum += block[y * stride + x];
    }
    return sum;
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
    float3 sums = carried ? (float3)(carryIn[x], carryIn[dstWidth + x], carryIn[2 * dstWidth + x]) : (float3)(0.0f);
    sums.x = addBlockRows(sums.x, srcR + srcR_type_offset + block, stride, scaledownWidth, first, end);
    sums.y = addBlockRows(sums.y, srcG + srcG_type_offset + block, stride, scaledownWidth, first, end);
    sums.z = addBlockRows(sums.z, srcB + srcB_type_offset + block, stride, scaledownWidth, first, end);

    if (y == dstHeight) {
        carryOut[x] = sums.x;
        carryOut[dstWidth + x] = sums.y;
        carryOut[2 * dstWidth + x] = sums.z;
        return;
    }
    const float area = (float)scaledownWidth * (float)scaledownHeight;
    dstR[dstR_type_offset + index] = sums.x / area;
    dstG[dstG_type_offset + index] = sums.y / area;
    dstB[dstB_type_offset + index] = sums.z / area;
}
