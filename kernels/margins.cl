// Clears and copies the margin rows of a buffer manager's planes. Offsets count the kernel's own units.

__kernel void kernel_ZeroResetBuffer(__global uint2* dst, uint dst_type_offset)
{
    dst[get_global_id(0) + dst_type_offset] = (uint2)(0);
}

__kernel void kernel_CopyBuffer(__global const uint2* src, uint src_type_offset, __global uint2* dst,
                                uint dst_type_offset)
{
    dst[get_global_id(0) + dst_type_offset] = src[get_global_id(0) + src_type_offset];
}

// For regions that do not start and end on whole words.

__kernel void kernel_ZeroResetBytes(__global uchar* dst, uint dst_offset)
{
    dst[get_global_id(0) + dst_offset] = 0;
}

__kernel void kernel_CopyBytes(__global const uchar* src, uint src_offset, __global uchar* dst, uint dst_offset)
{
    dst[get_global_id(0) + dst_offset] = src[get_global_id(0) + src_offset];
}

__kernel void kernel_ZeroResetImage(__write_only image2d_t dst, uint dst_y_offset)
{
    write_imagef(dst, (int2)(get_global_id(0), get_global_id(1) + dst_y_offset), (float4)(0.0f));
}

__constant sampler_t kExactPixel = CLK_NORMALIZED_COORDS_FALSE | CLK_FILTER_NEAREST | CLK_ADDRESS_CLAMP_TO_EDGE;

__kernel void kernel_CopyImage(__read_only image2d_t src, uint src_y_offset, __write_only image2d_t dst,
                               uint dst_y_offset)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    write_imagef(dst, (int2)(x, y + dst_y_offset), read_imagef(src, kExactPixel, (int2)(x, y + src_y_offset)));
}
