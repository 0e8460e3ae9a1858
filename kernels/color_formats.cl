// The readers and writers of the colour kernel. `id` counts pixels from the start of a plane.
//
// Those ending in `_aos` move the one pixel in `*fval`. The others move the group of four pixels, for v210 output
// twelve, that holds pixel `id`, from or to three planes.
#include "color_stages.cl"

/// What the samples on one side of the kernel mean.
typedef struct {
    int black;
    int white;
    uint width;      ///< Of the picture.
    float matrix[9]; ///< From YCbCr to RGB on the input side, back on the output side.
} Coding;

enum {
    MAX_8_BIT = 255,
    MAX_10_BIT = 1023,
    MAX_16_BIT = 65535,
    SHIFT_10_TO_16_BIT = 6,
    V210_ROW_MULTIPLE = 48,
};

// Levels

float4 normalize_codes(float4 codes, Coding coding)
{
    return (codes - (float)coding.black) / (float)(coding.white - coding.black);
}

float4 scale_to_codes(float4 values, Coding coding)
{
    return values * (float)(coding.white - coding.black) + (float)coding.black;
}

/// Ties go to even, and NaN gives 0, which not every device's saturating conversion does.
ushort4 round_codes(float4 codes, int maxCode)
{
    return convert_ushort4_rte(my_clamp(codes, 0.0f, (float)maxCode));
}

float4 conv_ushort4_to_float4(ushort4 codes, Coding coding)
{
    return normalize_codes(convert_float4(codes), coding);
}

ushort4 conv_float4_to_ushort4(float4 values, Coding coding)
{
    return round_codes(scale_to_codes(values, coding), MAX_16_BIT);
}

uchar4 conv_float4_to_uchar4(float4 values, Coding coding)
{
    return convert_uchar4(round_codes(scale_to_codes(values, coding), MAX_8_BIT));
}

/// For 10-bit levels and samples that are worked on in the upper ten of 16 bits.
Coding widen_to_16_bits(Coding coding)
{
    coding.black <<= SHIFT_10_TO_16_BIT;
    coding.white <<= SHIFT_10_TO_16_BIT;
    return coding;
}

/// Halves go up.
uint4 reduce_to_10_bits(ushort4 codes)
{
    return convert_uint4(add_sat(codes, (ushort4)(1 << (SHIFT_10_TO_16_BIT - 1)))) >> SHIFT_10_TO_16_BIT;
}

/// The packed RGB inputs use the full 10-bit range, while callers state their levels in the video range, 64 to 940.
Coding expand_video_levels(Coding coding)
{
    const int videoBlack = 64, videoRange = 876;
    coding.black = (coding.black - videoBlack) * MAX_10_BIT / videoRange;
    coding.white = (coding.white - videoBlack) * MAX_10_BIT / videoRange;
    return coding;
}

// YCbCr

/// The white level tells the bit depth.
int get_us_int_max(int white)
{
    return white <= MAX_8_BIT ? MAX_8_BIT : white <= MAX_10_BIT ? MAX_10_BIT : MAX_16_BIT;
}

int get_uv_int_offset(int white)
{
    return (get_us_int_max(white) + 1) / 2;
}

/// Video-range chroma reaches 240 where luma reaches 235.
float get_uv_range(Coding coding)
{
    return coding.black == 0 ? (float)coding.white : (float)coding.white * (240.0f / 235.0f) - (float)coding.black;
}

void apply_coding_matrix(float4* fval, Coding coding)
{
    const float* m = coding.matrix;
    do_matrix33(fval, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

void conv_3_ushort4_yuv_to_float4(float4* fval, ushort4 y, ushort4 u, ushort4 v, Coding coding)
{
    const float offset = get_uv_int_offset(coding.white), range = get_uv_range(coding);
    fval[YUV_Y] = conv_ushort4_to_float4(y, coding);
    fval[YUV_U] = (convert_float4(u) - offset) / range;
    fval[YUV_V] = (convert_float4(v) - offset) / range;
    apply_coding_matrix(fval, coding);
}

/// Limits RGB to what the codes can express, so that an overbright channel does not tint the others. NaN counts as
/// code 0.
float4 clip_rgb(float4 values, Coding coding)
{
    const float4 limits = normalize_codes((float4)(0.0f, get_us_int_max(coding.white) + 1.0f, 0.0f, 0.0f), coding);
    return my_clamp(values, limits.s0, limits.s1);
}

void conv_3_float4_to_ushort4_yuv(ushort4* yuv, const float4* fval, Coding coding)
{
    float4 values[NUM_YUV];
    for (int c = 0; c < NUM_RGB; ++c)
        values[c] = clip_rgb(fval[c], coding);
    apply_coding_matrix(values, coding);

    const int maxCode = get_us_int_max(coding.white);
    const float offset = get_uv_int_offset(coding.white), range = get_uv_range(coding);
    yuv[YUV_Y] = round_codes(scale_to_codes(values[YUV_Y], coding), maxCode);
    yuv[YUV_U] = round_codes(values[YUV_U] * range + offset, maxCode);
    yuv[YUV_V] = round_codes(values[YUV_V] * range + offset, maxCode);
}

// Readers

#define PLANES(type, a, b, c) __global type *a, __global type *b, __global type *c

void read_rgb_f32_aos(float4* fval, PLANES(const float, r, g, b), uint id, Coding coding)
{
    *fval = (float4)(r[id], g[id], b[id], 0.0f);
}

void read_rgb_u16_aos(float4* fval, PLANES(const ushort, r, g, b), uint id, Coding coding)
{
    *fval = conv_ushort4_to_float4((ushort4)(r[id], g[id], b[id], (ushort)0), coding);
}

void read_rgb_f32(float4* fval, PLANES(const float4, r, g, b), uint id, Coding coding)
{
    fval[RED] = r[id / CL_VECTOR4];
    fval[GREEN] = g[id / CL_VECTOR4];
    fval[BLUE] = b[id / CL_VECTOR4];
}

void read_rgb_u16(float4* fval, PLANES(const ushort4, r, g, b), uint id, Coding coding)
{
    fval[RED] = conv_ushort4_to_float4(r[id / CL_VECTOR4], coding);
    fval[GREEN] = conv_ushort4_to_float4(g[id / CL_VECTOR4], coding);
    fval[BLUE] = conv_ushort4_to_float4(b[id / CL_VECTOR4], coding);
}

void read_yuv422(float4* fval, __global const ushort4* y, __global const ushort2* u, __global const ushort2* v, uint id,
                 Coding coding)
{
    const uint i = id / CL_VECTOR4;
    conv_3_ushort4_yuv_to_float4(fval, y[i], u[i].xxyy, v[i].xxyy, coding);
}

/// Both `u` and `v` are the plane of interleaved chroma.
void read_yuv422_semi_planar(float4* fval, PLANES(const ushort4, y, u, v), uint id, Coding coding)
{
    const uint i = id / CL_VECTOR4;
    conv_3_ushort4_yuv_to_float4(fval, y[i], u[i].xxzz, v[i].yyww, coding);
}

/// v210 is the sequence U, Y, V, Y at three samples a word. Twelve pixels fill two `uint4`, and each third of those
/// holds four. `id` does not count the padding of the rows.
void read_v210(float4* fval, __global const uint4* yuv, uint id, Coding coding)
{
    const uint groupsPerRow =
        (coding.width + V210_ROW_MULTIPLE - 1) / V210_ROW_MULTIPLE * (V210_ROW_MULTIPLE / CL_VECTOR12);
    const uint x = id % coding.width;
    const uint group = id / coding.width * groupsPerRow + x / CL_VECTOR12;
    const uint8 words = (uint8)(yuv[2 * group], yuv[2 * group + 1]);
    const ushort8 low = convert_ushort8(words & MAX_10_BIT);
    const ushort8 middle = convert_ushort8((words >> 10) & MAX_10_BIT);
    const ushort8 high = convert_ushort8((words >> 20) & MAX_10_BIT);

    ushort8 uyvy;
    switch (x % CL_VECTOR12 / CL_VECTOR4) {
    case 0: uyvy = (ushort8)(low.s0, middle.s0, high.s0, low.s1, middle.s1, high.s1, low.s2, middle.s2); break;
    case 1: uyvy = (ushort8)(high.s2, low.s3, middle.s3, high.s3, low.s4, middle.s4, high.s4, low.s5); break;
    default: uyvy = (ushort8)(middle.s5, high.s5, low.s6, middle.s6, high.s6, low.s7, middle.s7, high.s7);
    }
    conv_3_ushort4_yuv_to_float4(fval, uyvy.odd, uyvy.s0044, uyvy.s2266, coding);
}

void read_ayuv16(float4* fval, __global const ushort4* ayuv, uint id, Coding coding)
{
    const ushort16 samples = (ushort16)(ayuv[id], ayuv[id + 1], ayuv[id + 2], ayuv[id + 3]);
    conv_3_ushort4_yuv_to_float4(fval, samples.s159d, samples.s26ae, samples.s37bf, widen_to_16_bits(coding));
}

uint4 swap_bytes(uint4 words)
{
    return as_uint4(as_uchar16(words).s32107654ba98fedc);
}

float4 conv_full_range_10_bits(uint4 words, uint lowestBit, Coding coding)
{
    return normalize_codes(convert_float4((words >> lowestBit) & MAX_10_BIT), expand_video_levels(coding));
}

void read_r10k(float4* fval, __global const uint4* rgb, uint id, Coding coding)
{
    const uint4 words = swap_bytes(rgb[id / CL_VECTOR4]);
    fval[RED] = conv_full_range_10_bits(words, 22, coding);
    fval[GREEN] = conv_full_range_10_bits(words, 12, coding);
    fval[BLUE] = conv_full_range_10_bits(words, 2, coding);
}

/// Only the upper ten bits of a sample count.
void read_argb16(float4* fval, __global const uint4* argb, uint id, Coding coding)
{
    const uint8 words = (uint8)(swap_bytes(argb[id / 2]), swap_bytes(argb[id / 2 + 1]));
    fval[RED] = conv_full_range_10_bits(words.even, SHIFT_10_TO_16_BIT, coding);
    fval[GREEN] = conv_full_range_10_bits(words.odd, 16 + SHIFT_10_TO_16_BIT, coding);
    fval[BLUE] = conv_full_range_10_bits(words.odd, SHIFT_10_TO_16_BIT, coding);
}

// Writers of one pixel

void write_rgb_f32_aos(const float4* fval, PLANES(float, r, g, b), uint id, Coding coding)
{
    r[id] = fval[0].x;
    g[id] = fval[0].y;
    b[id] = fval[0].z;
}

void write_rgb_f16_aos(const float4* fval, PLANES(half, r, g, b), uint id, Coding coding)
{
    vstore_half(fval[0].x, id, r);
    vstore_half(fval[0].y, id, g);
    vstore_half(fval[0].z, id, b);
}

void write_rgb_u16_aos(const float4* fval, PLANES(ushort, r, g, b), uint id, Coding coding)
{
    const ushort4 codes = conv_float4_to_ushort4(*fval, coding);
    r[id] = codes.x;
    g[id] = codes.y;
    b[id] = codes.z;
}

void write_rgb_u16_packed_aos(const float4* fval, __global ushort* rgb, uint id, Coding coding)
{
    vstore3(conv_float4_to_ushort4(*fval, coding).xyz, id, rgb);
}

void write_rgba_u16_aos(const float4* fval, __global ushort4* rgba, uint id, Coding coding)
{
    rgba[id] = (ushort4)(conv_float4_to_ushort4(*fval, coding).xyz, (ushort)MAX_16_BIT);
}

void write_rgba8_aos(const float4* fval, __global uchar4* rgba, uint id, Coding coding)
{
    rgba[id] = (uchar4)(conv_float4_to_uchar4(*fval, coding).xyz, (uchar)MAX_8_BIT);
}

void write_bgra8_aos(const float4* fval, __global uchar4* bgra, uint id, Coding coding)
{
    bgra[id] = (uchar4)(conv_float4_to_uchar4(*fval, coding).zyx, (uchar)MAX_8_BIT);
}

void write_bgra_f32_aos(const float4* fval, __global float4* bgra, uint id, Coding coding)
{
    bgra[id] = (float4)(fval[0].zyx, 1.0f);
}

// Writers of groups

void write_rgb_f32(const float4* fval, PLANES(float4, r, g, b), uint id, Coding coding)
{
    r[id / CL_VECTOR4] = fval[RED];
    g[id / CL_VECTOR4] = fval[GREEN];
    b[id / CL_VECTOR4] = fval[BLUE];
}

void write_rgb_f16(const float4* fval, PLANES(half, r, g, b), uint id, Coding coding)
{
    vstore_half4(fval[RED], id / CL_VECTOR4, r);
    vstore_half4(fval[GREEN], id / CL_VECTOR4, g);
    vstore_half4(fval[BLUE], id / CL_VECTOR4, b);
}

void write_rgb_u16(const float4* fval, PLANES(ushort4, r, g, b), uint id, Coding coding)
{
    r[id / CL_VECTOR4] = conv_float4_to_ushort4(fval[RED], coding);
    g[id / CL_VECTOR4] = conv_float4_to_ushort4(fval[GREEN], coding);
    b[id / CL_VECTOR4] = conv_float4_to_ushort4(fval[BLUE], coding);
}

/// Transposes four vectors of four.
#define INTERLEAVE(type16, a, b, c, d) ((type16)(a, b, c, d)).s048c159d26ae37bf

ushort16 conv_3_float4_to_ushort16_rgba_packed(const float4* fval, Coding coding)
{
    return INTERLEAVE(ushort16, conv_float4_to_ushort4(fval[RED], coding), conv_float4_to_ushort4(fval[GREEN], coding),
                      conv_float4_to_ushort4(fval[BLUE], coding), (ushort4)(MAX_16_BIT));
}

uchar16 conv_3_float4_to_uchar16_rgba_packed(const float4* fval, Coding coding)
{
    return INTERLEAVE(uchar16, conv_float4_to_uchar4(fval[RED], coding), conv_float4_to_uchar4(fval[GREEN], coding),
                      conv_float4_to_uchar4(fval[BLUE], coding), (uchar4)(MAX_8_BIT));
}

void write_rgb_u16_packed(const float4* fval, __global ushort4* rgb, uint id, Coding coding)
{
    const ushort16 rgba = conv_3_float4_to_ushort16_rgba_packed(fval, coding);
    rgb += id / CL_VECTOR4 * NUM_RGB;
    rgb[0] = rgba.s0124;
    rgb[1] = rgba.s5689;
    rgb[2] = rgba.sacde;
}

void write_rgba_u16(const float4* fval, __global ushort16* rgba, uint id, Coding coding)
{
    rgba[id / CL_VECTOR4] = conv_3_float4_to_ushort16_rgba_packed(fval, coding);
}

void write_rgba8(const float4* fval, __global uchar16* rgba, uint id, Coding coding)
{
    rgba[id / CL_VECTOR4] = conv_3_float4_to_uchar16_rgba_packed(fval, coding);
}

void write_bgra8(const float4* fval, __global uchar16* bgra, uint id, Coding coding)
{
    bgra[id / CL_VECTOR4] = conv_3_float4_to_uchar16_rgba_packed(fval, coding).s21036547a98bedcf;
}

void write_bgra_f32(const float4* fval, __global float16* bgra, uint id, Coding coding)
{
    bgra[id / CL_VECTOR4] = INTERLEAVE(float16, fval[BLUE], fval[GREEN], fval[RED], (float4)(1.0f));
}

void write_yuv444(const float4* fval, PLANES(ushort4, y, u, v), uint id, Coding coding)
{
    ushort4 yuv[NUM_YUV];
    conv_3_float4_to_ushort4_yuv(yuv, fval, coding);
    y[id / CL_VECTOR4] = yuv[YUV_Y];
    u[id / CL_VECTOR4] = yuv[YUV_U];
    v[id / CL_VECTOR4] = yuv[YUV_V];
}

/// The chroma of the odd pixels is dropped, here and for v210.
void write_yuv422(const float4* fval, __global ushort4* y, __global ushort2* u, __global ushort2* v, uint id,
                  Coding coding)
{
    ushort4 yuv[NUM_YUV];
    conv_3_float4_to_ushort4_yuv(yuv, fval, coding);
    y[id / CL_VECTOR4] = yuv[YUV_Y];
    u[id / CL_VECTOR4] = yuv[YUV_U].even;
    v[id / CL_VECTOR4] = yuv[YUV_V].even;
}

uint4 pack_10_bit_fields(ushort4 low, ushort4 middle, ushort4 high)
{
    return reduce_to_10_bits(low) | reduce_to_10_bits(middle) << 10 | reduce_to_10_bits(high) << 20;
}

void write_r210(const float4* fval, __global uint4* rgb, uint id, Coding coding)
{
    const ushort16 rgba = conv_3_float4_to_ushort16_rgba_packed(fval, widen_to_16_bits(coding));
    rgb[id / CL_VECTOR4] = swap_bytes(pack_10_bit_fields(rgba.s26ae, rgba.s159d, rgba.s048c));
}

ushort8 conv_3_float4_to_ushort8_uyvy(const float4* fval, Coding coding)
{
    ushort4 yuv[NUM_YUV];
    conv_3_float4_to_ushort4_yuv(yuv, fval, coding);
    return ((ushort8)(yuv[YUV_Y], yuv[YUV_U].even, yuv[YUV_V].even)).s40615273;
}

/// `fval` holds three groups of three planes.
void write_v210(const float4* fval, __global uint4* yuv, uint id, Coding coding)
{
    const Coding wide = widen_to_16_bits(coding);
    const ushort8 middle = conv_3_float4_to_ushort8_uyvy(fval + NUM_RGB, wide);
    const ushort16 head = (ushort16)(conv_3_float4_to_ushort8_uyvy(fval, wide), middle);
    const ushort16 tail = (ushort16)(middle, conv_3_float4_to_ushort8_uyvy(fval + 2 * NUM_RGB, wide));
    yuv[id / CL_VECTOR12 * 2] = pack_10_bit_fields(head.s0369, head.s147a, head.s258b);
    yuv[id / CL_VECTOR12 * 2 + 1] = pack_10_bit_fields(tail.s47ad, tail.s58be, tail.s69cf);
}

/// Y 0 and neutral chroma, whatever the levels.
void set_super_black_yuv422_v210(__global uint4* yuv, uint id)
{
    const uint4 words = (uint4)(0x20000200u, 0x00080000u, 0x20000200u, 0x00080000u);
    yuv[id / CL_VECTOR12 * 2] = words;
    yuv[id / CL_VECTOR12 * 2 + 1] = words;
}
