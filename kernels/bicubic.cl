// Rescales or crops one stripe. Every kernel writes whole rows of the raster, with zeros beside the rectangle.
//
// Rectangles are (x, y, width, height). "LinesInFrame" is the frame row at which a stripe starts, and "LinesInBuffer"
// or "LinesInImage" the row of its memory at which it does. "ColumnInFrame" is the frame column that an image's first
// column holds.

// The host works out which source rows a stripe needs, and must arrive at the same positions.
#pragma OPENCL FP_CONTRACT OFF

__constant sampler_t kEdgeSampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

/// Corner onto corner, with the source pixels per destination pixel that the host worked out: a device may round a
/// division otherwise, and the picture turns on the last bit of a position where neighbours differ widely.
float2 sourcePosition(float2 position, float4 src, float4 dst, float2 scale)
{
    const float2 srcSpan = fmax(src.zw - 1.0f, (float2)(0.0f));
    return clamp((position - dst.xy) * scale, (float2)(0.0f), srcSpan) + src.xy;
}

/// The weights of the taps at -1, 0, 1 and 2 for a position `f` past tap 0.
float4 keysWeights(float f, float a)
{
    const float2 inner = (float2)(f, 1.0f - f);
    const float2 outer = (float2)(f + 1.0f, 2.0f - f);
    const float2 innerWeights = ((a + 2.0f) * inner - (a + 3.0f)) * inner * inner + 1.0f;
    const float2 outerWeights = (((outer - 5.0f) * outer + 8.0f) * outer - 4.0f) * a;
    return (float4)(outerWeights.x, innerWeights, outerWeights.y);
}

float4 filterRow(__read_only image2d_t image, int x, int y, float4 weights)
{
    return weights.s0 * read_imagef(image, kEdgeSampler, (int2)(x - 1, y)) +
           weights.s1 * read_imagef(image, kEdgeSampler, (int2)(x, y)) +
           weights.s2 * read_imagef(image, kEdgeSampler, (int2)(x + 1, y)) +
           weights.s3 * read_imagef(image, kEdgeSampler, (int2)(x + 2, y));
}

/// `position` is in the frame, whose rows beyond `lastRow` and above 0 repeat its edge, and `rowShift` takes a frame
/// row to an image row. The image holds the frame's columns from `firstColumn` on, and all that the taps reach.
/// Shifting only the whole part keeps the weights the same wherever the stripe and the image lie.
float4 read_imagef_bicubic(__read_only image2d_t image, float2 position, int lastRow, int rowShift, int firstColumn,
                           float a)
{
    const float2 whole = floor(position);
    const float4 across = keysWeights(position.x - whole.x, a);
    const float4 down = keysWeights(position.y - whole.y, a);
    const int x = convert_int_sat_rte(whole.x) - firstColumn;
    const int y = convert_int_sat_rte(whole.y);
    // Vector bounds, which every compiler gets right.
    const int4 rows = clamp((int4)(y - 1, y, y + 1, y + 2), (int4)(0), (int4)(lastRow)) + rowShift;
    return filterRow(image, x, rows.s0, down.s0 * across) + filterRow(image, x, rows.s1, down.s1 * across) +
           filterRow(image, x, rows.s2, down.s2 * across) + filterRow(image, x, rows.s3, down.s3 * across);
}

__kernel void kernel_bicubicCL(__read_only image2d_t srcImage, uint srcOffsetLinesInImage, uint srcOffsetLinesInFrame,
                               int srcImageColumnInFrame, __global float* dstR, __global float* dstG,
                               __global float* dstB, uint dstOffsetLinesInBuffer, uint dstOffsetLinesInFrame,
                               float bicubicCoef, float4 flrcSrc, uint dstWidth, float4 flrcDst, uint4 uintrcDst,
                               uint srcHeight, float2 scale)
{
    const uint x = get_global_id(0);
    const uint row = get_global_id(1);
    if (x >= dstWidth)
        return;

    float4 pixel = 0.0f;
    if (x >= uintrcDst.x && x < uintrcDst.x + uintrcDst.z) {
        const float2 position = sourcePosition((float2)(x, row + dstOffsetLinesInFrame), flrcSrc, flrcDst, scale);
        const int rowShift = (int)srcOffsetLinesInImage - (int)srcOffsetLinesInFrame;
        pixel =
            read_imagef_bicubic(srcImage, position, (int)srcHeight - 1, rowShift, srcImageColumnInFrame, bicubicCoef);
    }
    const uint index = (row + dstOffsetLinesInBuffer) * dstWidth + x;
    dstR[index] = pixel.x;
    dstG[index] = pixel.y;
    dstB[index] = pixel.z;
}

#define DEFINE_CROP_KERNEL(name, Sample)                                                                               \
    __kernel void name(__global const Sample* srcR, __global const Sample* srcG, __global const Sample* srcB,          \
                       int srcOffsetLinesInBuffer, int srcOffsetLinesInFrame, __global Sample* dstR,                   \
                       __global Sample* dstG, __global Sample* dstB, int dstOffsetLinesInBuffer,                       \
                       int dstOffsetLinesInFrame, int srcWidth, int4 intrcSrc, int dstWidth, int4 intrcDst)            \
    {                                                                                                                  \
        const int x = (int)get_global_id(0) % dstWidth;                                                                \
        const int row = (int)get_global_id(0) / dstWidth;                                                              \
        const bool inside = x >= intrcDst.x && x < intrcDst.x + intrcDst.z;                                            \
        const int srcRow = row + dstOffsetLinesInFrame - intrcDst.y + intrcSrc.y - srcOffsetLinesInFrame;              \
        const int from = (srcRow + srcOffsetLinesInBuffer) * srcWidth + x - intrcDst.x + intrcSrc.x;                   \
        const int to = (row + dstOffsetLinesInBuffer) * dstWidth + x;                                                  \
        dstR[to] = inside ? srcR[from] : 0;                                                                            \
        dstG[to] = inside ? srcG[from] : 0;                                                                            \
        dstB[to] = inside ? srcB[from] : 0;                                                                            \
    }

DEFINE_CROP_KERNEL(kernel_cropInt16CL, ushort)
DEFINE_CROP_KERNEL(kernel_cropFloat32CL, float)

/// For the rows above and below the rectangle. It counts in 16-bit words, which suits both kinds of sample.
__kernel void kernel_clearRowsCL(__global ushort* dstR, __global ushort* dstG, __global ushort* dstB, uint firstWord)
{
    const uint index = firstWord + get_global_id(0);
    dstR[index] = 0;
    dstG[index] = 0;
    dstB[index] = 0;
}
