// One work item per pixel packed. The stripe's rows lie `src_width` samples apart, and of each the `width` columns from
// `first_column` on go to a row of the image, from `dst_y_offset` on.

uint sourceIndex(uint src_width, uint first_column, uint width, uint index)
{
    return index / width * src_width + first_column + index % width;
}

void writePixel(__write_only image2d_t dst, uint dst_y_offset, uint width, uint index, float3 rgb)
{
    write_imagef(dst, (int2)(index % width, index / width + dst_y_offset), (float4)(rgb, 0.0f));
}

__kernel void kernel_convRgbU16ToRgbaFloatCL(__global const ushort* srcR, __global const ushort* srcG,
                                             __global const ushort* srcB, uint srcR_type_offset, uint srcG_type_offset,
                                             uint srcB_type_offset, uint src_width, uint first_column,
                                             __write_only image2d_t dst, uint dst_y_offset, uint width, uint height,
                                             float fInBlack, float fInvRange)
{
    const uint i = get_global_id(0);
    if (i >= width * height)
        return;
    const uint s = sourceIndex(src_width, first_column, width, i);
    const float3 code = (float3)(srcR[srcR_type_offset + s], srcG[srcG_type_offset + s], srcB[srcB_type_offset + s]);
    writePixel(dst, dst_y_offset, width, i, (code - fInBlack) * fInvRange);
}

__kernel void kernel_convRgbFloatToRgbaFloatCL(__global const float* srcR, __global const float* srcG,
                                               __global const float* srcB, uint srcR_type_offset, uint srcG_type_offset,
                                               uint srcB_type_offset, uint src_width, uint first_column,
                                               __write_only image2d_t dst, uint dst_y_offset, uint width, uint height)
{
    const uint i = get_global_id(0);
    if (i >= width * height)
        return;
    const uint s = sourceIndex(src_width, first_column, width, i);
    const float3 rgb = (float3)(srcR[srcR_type_offset + s], srcG[srcG_type_offset + s], srcB[srcB_type_offset + s]);
    writePixel(dst, dst_y_offset, width, i, rgb);
}
