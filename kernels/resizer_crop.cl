// Copies a window of three planes, two samples per work item. The build options define IN_TYPE, OUT_TYPE (a pair of
// samples) and, for float planes, DO_FLOAT.

typedef ushort u16;
typedef uint u32;

OUT_TYPE loadPair(__global const IN_TYPE* samples)
{
#ifdef DO_FLOAT
    return (float2)(samples[0], samples[1]);
#else
    return samples[0] | (u32)samples[1] << 16;
#endif
}

/// `blank_offset` is the window's first sample in the source stripe and `blank_line_offset` the source's line length;
/// the two `sub_offset`s are where the stripes start in their buffers. All count samples.
__kernel void kernel_crop(__global const IN_TYPE* inputR, __global const IN_TYPE* inputG,
                          __global const IN_TYPE* inputB, __global OUT_TYPE* outputR, __global OUT_TYPE* outputG,
                          __global OUT_TYPE* outputB, uint real_items, int dst_width, int blank_offset,
                          int blank_line_offset, int sub_offset_src, int sub_offset_dst)
{
    const uint item = get_global_id(0);
    if (item >= real_items)
        return;

    const int x = 2 * item % dst_width;
    const int y = 2 * item / dst_width;
    const int from = blank_offset + blank_line_offset * y + x + sub_offset_src;
    const int to = (dst_width * y + x + sub_offset_dst) / 2;
    outputR[to] = loadPair(inputR + from);
    outputG[to] = loadPair(inputG + from);
    outputB[to] = loadPair(inputB + from);
}
