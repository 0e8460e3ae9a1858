// Planar 16-bit YUV 4:4:4 to planar 4:2:2 and to v210. Offsets count elements of the pointer's type.
#include "yuv422_taps.h"

#pragma OPENCL FP_CONTRACT OFF

#define RADIUS YUV422_FILTER_RADIUS
#define MAX_10_BIT 1023

/// The columns that `samples` consecutive chroma samples need.
#define WINDOW(samples) (2 * RADIUS + 2 * (samples)-1)

__constant float anti_aliasing[RADIUS + 1] = {YUV422_FILTER_TAPS};

/// The first and the last sample of a row repeat outwards.
uint sample_at(__global const ushort* row, int column, uint width)
{
    return row[clamp(column, 0, (int)width - 1)];
}

uint to_10_bits(uint sample)
{
    return min((sample + 32) >> 6, (uint)MAX_10_BIT);
}

/// The chroma sample `index` of a window.
uint filter_chroma(const float* window, int index, int maxval)
{
    const float* centre = window + RADIUS + 2 * index;
    float sum = 0.0f;
    for (int k = RADIUS; k > 0; --k)
        sum += (centre[-k] + centre[k]) * anti_aliasing[k];
    sum += centre[0] * anti_aliasing[0];
    return clamp((int)round(sum), 0, maxval);
}

/// Item (i, y) writes the chroma samples 2i and 2i + 1 of row y.
__kernel void yuv422_conv_planar(__global const ushort* src, __global ushort* dest, int maxval, uint src_width,
                                 uint src_offset, uint dest_offset)
{
    const uint first = 2 * get_global_id(0), y = get_global_id(1);
    const uint dest_width = (src_width + 1) / 2;
    src += src_offset + y * src_width;
    dest += dest_offset + y * dest_width;

    float window[WINDOW(2)];
    for (int k = 0; k < WINDOW(2); ++k)
        window[k] = sample_at(src, 2 * (int)first - RADIUS + k, src_width);
    dest[first] = filter_chroma(window, 0, maxval);
    if (first + 1 < dest_width)
        dest[first + 1] = filter_chroma(window, 1, maxval);
}

/// For odd widths, where a row of the output has room for one more Y sample than the input has.
__kernel void yuv422_copy_odd_luma(__global const ushort* src, __global ushort* dest, uint src_width, uint src_offset,
                                   uint dest_offset)
{
    const uint x = get_global_id(0), y = get_global_id(1);
    dest[dest_offset + y * (src_width + 1) + x] = sample_at(src + src_offset + y * src_width, x, src_width);
}

/// The three chroma samples of the six pixels from column `x` on, which lies within the row. A sample whose centre lies
/// beyond the row is 0.
uint3 v210_chroma(__global const ushort* row, uint x, uint width)
{
    float window[WINDOW(3)];
    for (int k = 0; k < WINDOW(3); ++k)
        window[k] = to_10_bits(sample_at(row, (int)x - RADIUS + k, width));

    uint3 chroma;
    chroma.x = filter_chroma(window, 0, MAX_10_BIT);
    chroma.y = x + 2 < width ? filter_chroma(window, 1, MAX_10_BIT) : 0;
    chroma.z = x + 4 < width ? filter_chroma(window, 2, MAX_10_BIT) : 0;
    return chroma;
}

/// Each item packs six pixels into four words. `dest_width` is the padded width. The fields of the pixels from
/// `src_width` on are 0, as the host writes them.
void convert_v210(__global const ushort* src_y, __global const ushort* src_u, __global const ushort* src_v,
                  __global uint4* dest, uint src_width, uint dest_width, uint4 offsets)
{
    const uint group = get_global_id(0);
    const uint x = 6 * group % dest_width;
    const uint row = 6 * group / dest_width * src_width;
    if (x >= src_width) {
        dest[offsets.s3 + group] = (uint4)(0);
        return;
    }

    uint y[6];
    for (int k = 0; k < 6; ++k)
        y[k] = x + k < src_width ? to_10_bits(src_y[offsets.s0 + row + x + k]) : 0;
    const uint3 u = v210_chroma(src_u + offsets.s1 + row, x, src_width);
    const uint3 v = v210_chroma(src_v + offsets.s2 + row, x, src_width);

    const uint4 low = (uint4)(u.x, y[1], v.y, y[4]);
    const uint4 middle = (uint4)(y[0], u.y, y[3], v.z);
    const uint4 high = (uint4)(v.x, y[2], u.z, y[5]);
    dest[offsets.s3 + group] = low | middle << 10 | high << 20;
}

/// For rows without padding. `offsets` are those of the four buffers.
__kernel void yuv422_conv_v210(__global const ushort* src_y, __global const ushort* src_u, __global const ushort* src_v,
                               __global uint4* dest, uint src_width, uint4 offsets)
{
    convert_v210(src_y, src_u, src_v, dest, src_width, src_width, offsets);
}

__kernel void yuv422_conv_v210_ex(__global const ushort* src_y, __global const ushort* src_u,
                                  __global const ushort* src_v, __global uint4* dest, uint src_width, uint dest_width,
                                  uint4 offsets)
{
    convert_v210(src_y, src_u, src_v, dest, src_width, dest_width, offsets);
}
