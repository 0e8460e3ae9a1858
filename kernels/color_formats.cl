// The readers and writers of the colour kernel. Those ending in `_aos` move the one pixel in `*fval`. The others move
// a group of four pixels, for v210 output twelve, from or to three planes.
#include "color_codes.cl"

/// The pixels of a work item. A group may start at any pixel, and the last one of a stripe may be short.
typedef struct {
    uint id;    ///< Of the first, counted from the start of the plane without any padding of the rows.
    uint count; ///< Nothing after these is read or written.
} Span;

/// `load_<type><n>` and `store_<type><n>` move a vector that holds `n` samples of four pixels.
#define DEFINE_GROUP_ACCESS(type, n)                                                                                   \
    type##n load_##type##n(__global const type* first, uint pixels)                                                    \
    {                                                                                                                  \
        if (pixels >= CL_VECTOR4)                                                                                      \
            return vload##n(0, first);                                                                                 \
        type samples[n] = {0};                                                                                         \
        for (uint i = 0; i < pixels * n / CL_VECTOR4; ++i)                                                             \
            samples[i] = first[i];                                                                                     \
        return vload##n(0, samples);                                                                                   \
    }                                                                                                                  \
    void store_##type##n(type##n vector, __global type* first, uint pixels)                                            \
    {                                                                                                                  \
        if (pixels >= CL_VECTOR4) {                                                                                    \
            vstore##n(vector, 0, first);                                                                               \
            return;                                                                                                    \
        }                                                                                                              \
        type samples[n];                                                                                               \
        vstore##n(vector, 0, samples);                                                                                 \
        for (uint i = 0; i < pixels * n / CL_VECTOR4; ++i)                                                             \
            first[i] = samples[i];                                                                                     \
    }
DEFINE_GROUP_ACCESS(ushort, 2)
DEFINE_GROUP_ACCESS(ushort, 4)
DEFINE_GROUP_ACCESS(ushort, 16)
DEFINE_GROUP_ACCESS(uint, 4)
DEFINE_GROUP_ACCESS(float, 4)
DEFINE_GROUP_ACCESS(float, 16)

void store_half4(float4 values, __global half* first, uint pixels)
{
    if (pixels >= CL_VECTOR4) {
        vstore_half4(values, 0, first);
        return;
    }
    for (uint i = 0; i < pixels; ++i, values = values.yzwx)
        vstore_half(values.x, i, first);
}

#define PLANES(type, a, b, c) __global type *a, __global type *b, __global type *c

// Readers of one pixel

void read_rgb_f32_aos(float4* fval, PLANES(const float, r, g, b), Span at, Coding coding)
{
    *fval = (float4)(r[at.id], g[at.id], b[at.id], 0.0f);
}

void read_rgb_u16_aos(float4* fval, PLANES(const ushort, r, g, b), Span at, Coding coding)
{
    *fval = conv_ushort4_to_float4((ushort4)(r[at.id], g[at.id], b[at.id], (ushort)0), coding);
}

// Readers of groups

void read_rgb_f32(float4* fval, PLANES(const float, r, g, b), Span at, Coding coding)
{
    fval[RED] = load_float4(r + at.id, at.count);
    fval[GREEN] = load_float4(g + at.id, at.count);
    fval[BLUE] = load_float4(b + at.id, at.count);
}

void read_rgb_u16(float4* fval, PLANES(const ushort, r, g, b), Span at, Coding coding)
{
    conv_3_ushort4_to_float4(fval, load_ushort4(r + at.id, at.count), load_ushort4(g + at.id, at.count),
                             load_ushort4(b + at.id, at.count), coding);
}

/// The width is even, for every 4:2:2 format, so a span is whole pairs.
void read_yuv422(float4* fval, PLANES(const ushort, y, u, v), Span at, Coding coding)
{
    conv_3_ushort4_yuv_to_float4(fval, load_ushort4(y + at.id, at.count), load_ushort2(u + at.id / 2, at.count).xxyy,
                                 load_ushort2(v + at.id / 2, at.count).xxyy, coding);
}

/// Both `u` and `v` are the plane of interleaved chroma.
void read_yuv422_semi_planar(float4* fval, PLANES(const ushort, y, u, v), Span at, Coding coding)
{
    conv_3_ushort4_yuv_to_float4(fval, load_ushort4(y + at.id, at.count), load_ushort4(u + at.id, at.count).xxzz,
                                 load_ushort4(v + at.id, at.count).yyww, coding);
}

/// The width is a multiple of four, so a span is one third of twelve pixels.
void read_v210(float4* fval, __global const uint4* yuv, Span at, Coding coding)
{
    const uint rowMultiple = 48;
    const uint dozensPerRow = (coding.width + rowMultiple - 1) / rowMultiple * (rowMultiple / CL_VECTOR12);
    const uint x = at.id % coding.width;
    const uint dozen = at.id / coding.width * dozensPerRow + x / CL_VECTOR12;
    const uint8 words = (uint8)(yuv[2 * dozen], yuv[2 * dozen + 1]);
    conv_2_uint4_yuv422_v210_to_3_float4_rgb(fval, words, x % CL_VECTOR12 / CL_VECTOR4, coding);
}

void read_ayuv16(float4* fval, __global const ushort4* ayuv, Span at, Coding coding)
{
    // Its samples hold 10-bit codes in their upper bits, whatever the levels; the six bits below count as a fraction.
    const float16 codes = convert_float16(load_ushort16((__global const ushort*)(ayuv + at.id), at.count)) *
                          (1.0f / (1 << SHIFT_10_TO_16_BIT));
    conv_3_float4_yuv_to_float4(fval, codes.s159d, codes.s26ae, codes.s37bf, coding);
}

void read_r10k(float4* fval, __global const uint* rgb, Span at, Coding coding)
{
    conv_uint4_r10k_to_float4(fval, load_uint4(rgb + at.id, at.count), coding);
}

void read_argb16(float4* fval, __global const ushort4* argb, Span at, Coding coding)
{
    const ushort16 samples = load_ushort16((__global const ushort*)(argb + at.id), at.count);
    conv_ushort8_ARGB_to_float4(fval, samples.lo, samples.hi, coding);
}

// Writers of one pixel

void write_rgb_f32_aos(const float4* fval, PLANES(float, r, g, b), Span at, Coding coding)
{
    r[at.id] = fval[0].x;
    g[at.id] = fval[0].y;
    b[at.id] = fval[0].z;
}

void write_rgb_f16_aos(const float4* fval, PLANES(half, r, g, b), Span at, Coding coding)
{
    vstore_half(fval[0].x, at.id, r);
    vstore_half(fval[0].y, at.id, g);
    vstore_half(fval[0].z, at.id, b);
}

void write_rgb_u16_aos(const float4* fval, PLANES(ushort, r, g, b), Span at, Coding coding)
{
    const ushort4 codes = conv_float4_to_ushort4(*fval, coding);
    r[at.id] = codes.x;
    g[at.id] = codes.y;
    b[at.id] = codes.z;
}

void write_rgb_u16_packed_aos(const float4* fval, __global ushort* rgb, Span at, Coding coding)
{
    vstore3(conv_float4_to_ushort4(*fval, coding).xyz, at.id, rgb);
}

void write_rgba_u16_aos(const float4* fval, __global ushort4* rgba, Span at, Coding coding)
{
    rgba[at.id] = (ushort4)(conv_float4_to_ushort4(*fval, coding).xyz, (ushort)MAX_16_BIT);
}

void write_rgba8_aos(const float4* fval, __global uchar4* rgba, Span at, Coding coding)
{
    rgba[at.id] = (uchar4)(conv_float4_to_uchar4(*fval, coding).xyz, (uchar)MAX_8_BIT);
}

void write_bgra8_aos(const float4* fval, __global uchar4* bgra, Span at, Coding coding)
{
    bgra[at.id] = (uchar4)(conv_float4_to_uchar4(*fval, coding).zyx, (uchar)MAX_8_BIT);
}

void write_bgra_f32_aos(const float4* fval, __global float4* bgra, Span at, Coding coding)
{
    bgra[at.id] = (float4)(fval[0].zyx, 1.0f);
}

// Writers of groups

void write_rgb_f32(const float4* fval, PLANES(float, r, g, b), Span at, Coding coding)
{
    store_float4(fval[RED], r + at.id, at.count);
    store_float4(fval[GREEN], g + at.id, at.count);
    store_float4(fval[BLUE], b + at.id, at.count);
}

void write_rgb_f16(const float4* fval, PLANES(half, r, g, b), Span at, Coding coding)
{
    store_half4(fval[RED], r + at.id, at.count);
    store_half4(fval[GREEN], g + at.id, at.count);
    store_half4(fval[BLUE], b + at.id, at.count);
}

void store_3_ushort4(const ushort4* codes, PLANES(ushort, first, second, third), Span at)
{
    store_ushort4(codes[0], first + at.id, at.count);
    store_ushort4(codes[1], second + at.id, at.count);
    store_ushort4(codes[2], third + at.id, at.count);
}

void write_rgb_u16(const float4* fval, PLANES(ushort, r, g, b), Span at, Coding coding)
{
    ushort4 rgb[NUM_RGB];
    conv_3_float4_to_ushort4(rgb, fval, coding);
    store_3_ushort4(rgb, r, g, b, at);
}

void write_rgb_u16_packed(const float4* fval, __global ushort* rgb, Span at, Coding coding)
{
    ushort4 samples[NUM_RGB];
    conv_3_float4_to_ushort4_rgb_packed(samples, fval, coding);
    for (uint v = 0; v < NUM_RGB; ++v) {
        const uint done = v * CL_VECTOR4;
        store_ushort4(samples[v], rgb + at.id * NUM_RGB + done, sub_sat(at.count * NUM_RGB, done));
    }
}

void write_rgba_u16(const float4* fval, __global ushort4* rgba, Span at, Coding coding)
{
    store_ushort16(conv_3_float4_to_ushort16_rgba_packed(fval, coding), (__global ushort*)(rgba + at.id), at.count);
}

void write_rgba8(const float4* fval, __global uchar4* rgba, Span at, Coding coding)
{
    store_uint4(as_uint4(conv_3_float4_to_uchar16_rgba_packed(fval, coding)), (__global uint*)(rgba + at.id), at.count);
}

void write_bgra8(const float4* fval, __global uchar4* bgra, Span at, Coding coding)
{
    store_uint4(as_uint4(conv_3_float4_to_uchar16_bgra_packed(fval, coding)), (__global uint*)(bgra + at.id), at.count);
}

void write_bgra_f32(const float4* fval, __global float4* bgra, Span at, Coding coding)
{
    store_float16(conv_3_float4_to_float16_bgra_packed(fval), (__global float*)(bgra + at.id), at.count);
}

void write_yuv444(const float4* fval, PLANES(ushort, y, u, v), Span at, Coding coding)
{
    ushort4 yuv[NUM_YUV];
    conv_3_float4_to_ushort4_yuv(yuv, fval, coding);
    store_3_ushort4(yuv, y, u, v, at);
}

/// The chroma of the odd pixels is dropped.
void write_yuv422(const float4* fval, PLANES(ushort, y, u, v), Span at, Coding coding)
{
    ushort4 yuv[NUM_YUV];
    conv_3_float4_to_ushort4_yuv(yuv, fval, coding);
    store_ushort4(yuv[YUV_Y], y + at.id, at.count);
    store_ushort2(yuv[YUV_U].even, u + at.id / 2, at.count);
    store_ushort2(yuv[YUV_V].even, v + at.id / 2, at.count);
}

// The rows of r210 and v210 output are whole groups.

void write_r210(const float4* fval, __global uint4* rgb, Span at, Coding coding)
{
    rgb[at.id / CL_VECTOR4] = conv_3_float4_to_uint4_rgb_r210(fval, coding);
}

void store_v210(uint8 words, __global uint4* yuv, Span at)
{
    yuv[at.id / CL_VECTOR12 * 2] = words.lo;
    yuv[at.id / CL_VECTOR12 * 2 + 1] = words.hi;
}

void write_v210(const float4* fval, __global uint4* yuv, Span at, Coding coding)
{
    store_v210(conv_3_3_float4_rgb_to_2_uint4_yuv422_v210(fval, coding), yuv, at);
}

/// Y 0 and neutral chroma, whatever the levels.
void set_super_black_yuv422_v210(__global uint4* yuv, Span at)
{
    const uint4 words = (uint4)(0x20000200u, 0x00080000u, 0x20000200u, 0x00080000u);
    store_v210((uint8)(words, words), yuv, at);
}
