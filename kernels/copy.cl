// Copies 16-byte units between two buffers. The offsets are in bytes, and multiples of 16.
__kernel void kernel_copy(uint real_items, uint src_offset, uint dst_offset, __global const uint4* input,
                          __global uint4* output)
{
    const uint id = get_global_id(0);
    if (id < real_items)
        output[id + dst_offset / 16] = input[id + src_offset / 16];
}
