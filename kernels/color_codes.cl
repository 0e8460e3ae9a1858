// Between the values that the colour stages work on and the samples of each pixel format. Nothing here touches a
// picture. `fval` is four pixels in three planes.
#include "color_stages.cl"

/// What the samples on one side of the kernel mean.
typedef struct {
    int black;
    int white;
    uint width;      ///< Of the picture.
    float matrix[9]; ///< From YCbCr to RGB on the input side, back on the output side.
    /// On the input side, how the CPU's reader maps codes to values: the code of 0 and one over the codes from 0 to 1,
    /// of RGB or Y, and of chroma, whose code of 0 is the neutral one. The host takes them from the CPU's reader, so
    /// that both engines read with the same floats, and the kernel multiplies: unlike a division, every device rounds
    /// that exactly.
    float code_black;
    float inverse_range;
    float chroma_neutral;
    float chroma_inverse_range;
} Coding;

enum {
    MAX_8_BIT = 255,
    MAX_10_BIT = 1023,
    MAX_16_BIT = 65535,
    SHIFT_10_TO_16_BIT = 6,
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

/// As the input side reads RGB and Y.
float4 read_codes(float4 codes, Coding coding)
{
    return (codes - coding.code_black) * coding.inverse_range;
}

float4 conv_ushort4_to_float4(ushort4 codes, Coding coding)
{
    return read_codes(convert_float4(codes), coding);
}

ushort4 conv_float4_to_ushort4(float4 values, Coding coding)
{
    return round_codes(scale_to_codes(values, coding), MAX_16_BIT);
}

uchar4 conv_float4_to_uchar4(float4 values, Coding coding)
{
    return convert_uchar4(round_codes(scale_to_codes(values, coding), MAX_8_BIT));
}

void conv_3_ushort4_to_float4(float4* fval, ushort4 r, ushort4 g, ushort4 b, Coding coding)
{
    fval[RED] = conv_ushort4_to_float4(r, coding);
    fval[GREEN] = conv_ushort4_to_float4(g, coding);
    fval[BLUE] = conv_ushort4_to_float4(b, coding);
}

void conv_3_float4_to_ushort4(ushort4* rgb, const float4* fval, Coding coding)
{
    for (int c = 0; c < NUM_RGB; ++c)
        rgb[c] = conv_float4_to_ushort4(fval[c], coding);
}

/// For 10-bit levels and samples that are worked on in the upper ten of 16 bits.
Coding widen_to_16_bits(Coding coding)
{
    coding.black <<= SHIFT_10_TO_16_BIT;
    coding.white <<= SHIFT_10_TO_16_BIT;
    return coding;
}

/// Rounds to the upper ten bits, which stay in their place. Halves go up.
void conv_3_ushort4_16b_to_10b_msb(ushort4* codes)
{
    const ushort4 halfCode = (ushort4)(1 << (SHIFT_10_TO_16_BIT - 1));
    for (int c = 0; c < NUM_RGB; ++c)
        codes[c] = add_sat(codes[c], halfCode) & (ushort4)(MAX_10_BIT << SHIFT_10_TO_16_BIT);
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

float4 read_chroma_codes(float4 codes, Coding coding)
{
    return (codes - coding.chroma_neutral) * coding.chroma_inverse_range;
}

void conv_3_float4_yuv_to_float4(float4* fval, float4 y, float4 u, float4 v, Coding coding)
{
    fval[YUV_Y] = read_codes(y, coding);
    fval[YUV_U] = read_chroma_codes(u, coding);
    fval[YUV_V] = read_chroma_codes(v, coding);
    apply_coding_matrix(fval, coding);
}

void conv_3_ushort4_yuv_to_float4(float4* fval, ushort4 y, ushort4 u, ushort4 v, Coding coding)
{
    conv_3_float4_yuv_to_float4(fval, convert_float4(y), convert_float4(u), convert_float4(v), coding);
}

/// Limits RGB to what the codes can express, so that an overbright channel does not tint the others. NaN counts as
/// code 0.
float4 clip_rgb(float4 values, Coding coding)
{
    const float4 limits = normalize_codes((float4)(0.0f, get_us_int_max(coding.white) + 1.0f, 0.0f, 0.0f), coding);
    return my_clamp(values, limits.s0, limits.s1);
}

void conv_3_float4_rgb_to_yuv(float4* yuv, const float4* fval, Coding coding)
{
    for (int c = 0; c < NUM_RGB; ++c)
        yuv[c] = clip_rgb(fval[c], coding);
    apply_coding_matrix(yuv, coding);
}

void conv_3_float4_to_ushort4_yuv(ushort4* yuv, const float4* fval, Coding coding)
{
    float4 values[NUM_YUV];
    conv_3_float4_rgb_to_yuv(values, fval, coding);

    const int maxCode = get_us_int_max(coding.white);
    const float offset = get_uv_int_offset(coding.white), range = get_uv_range(coding);
    yuv[YUV_Y] = round_codes(scale_to_codes(values[YUV_Y], coding), maxCode);
    yuv[YUV_U] = round_codes(values[YUV_U] * range + offset, maxCode);
    yuv[YUV_V] = round_codes(values[YUV_V] * range + offset, maxCode);
}

// Interleaved RGB

/// Transposes four vectors of four.
#define INTERLEAVE(type16, a, b, c, d) ((type16)(a, b, c, d)).s048c159d26ae37bf

ushort16 conv_3_float4_to_ushort16_rgba_packed(const float4* fval, Coding coding)
{
    ushort4 rgb[NUM_RGB];
    conv_3_float4_to_ushort4(rgb, fval, coding);
    return INTERLEAVE(ushort16, rgb[RED], rgb[GREEN], rgb[BLUE], (ushort4)(MAX_16_BIT));
}

/// Twelve samples in three vectors.
void conv_3_float4_to_ushort4_rgb_packed(ushort4* samples, const float4* fval, Coding coding)
{
    const ushort16 rgba = conv_3_float4_to_ushort16_rgba_packed(fval, coding);
    samples[0] = rgba.s0124;
    samples[1] = rgba.s5689;
    samples[2] = rgba.sacde;
}

uchar16 conv_3_float4_to_uchar16_rgba_packed(const float4* fval, Coding coding)
{
    return INTERLEAVE(uchar16, conv_float4_to_uchar4(fval[RED], coding), conv_float4_to_uchar4(fval[GREEN], coding),
                      conv_float4_to_uchar4(fval[BLUE], coding), (uchar4)(MAX_8_BIT));
}

uchar16 conv_3_float4_to_uchar16_bgra_packed(const float4* fval, Coding coding)
{
    return conv_3_float4_to_uchar16_rgba_packed(fval, coding).s21036547a98bedcf;
}

float16 conv_3_float4_to_float16_bgra_packed(const float4* fval)
{
    return INTERLEAVE(float16, fval[BLUE], fval[GREEN], fval[RED], (float4)(1.0f));
}

// Words of 10-bit codes

uint4 swap_bytes(uint4 words)
{
    return as_uint4(as_uchar16(words).s32107654ba98fedc);
}

float4 conv_full_range_10_bits(uint4 words, uint lowestBit, Coding coding)
{
    return read_codes(convert_float4((words >> lowestBit) & MAX_10_BIT), coding);
}

void conv_uint4_r10k_to_float4(float4* fval, uint4 bigEndian, Coding coding)
{
    const uint4 words = swap_bytes(bigEndian);
    fval[RED] = conv_full_range_10_bits(words, 22, coding);
    fval[GREEN] = conv_full_range_10_bits(words, 12, coding);
    fval[BLUE] = conv_full_range_10_bits(words, 2, coding);
}

/// Each argument is two pixels of big-endian samples, of which only the upper ten bits count.
void conv_ushort8_ARGB_to_float4(float4* fval, ushort8 front, ushort8 back, Coding coding)
{
    const uint8 words = (uint8)(swap_bytes(as_uint4(front)), swap_bytes(as_uint4(back)));
    fval[RED] = conv_full_range_10_bits(words.even, SHIFT_10_TO_16_BIT, coding);
    fval[GREEN] = conv_full_range_10_bits(words.odd, 16 + SHIFT_10_TO_16_BIT, coding);
    fval[BLUE] = conv_full_range_10_bits(words.odd, SHIFT_10_TO_16_BIT, coding);
}

/// From codes in the upper ten bits of their samples, whose other bits are clear.
uint4 pack_10_bit_fields(ushort4 low, ushort4 middle, ushort4 high)
{
    return convert_uint4(low) >> SHIFT_10_TO_16_BIT | convert_uint4(middle) << (10 - SHIFT_10_TO_16_BIT) |
           convert_uint4(high) << (20 - SHIFT_10_TO_16_BIT);
}

uint4 conv_3_float4_to_uint4_rgb_r210(const float4* fval, Coding coding)
{
    ushort4 rgb[NUM_RGB];
    conv_3_float4_to_ushort4(rgb, fval, widen_to_16_bits(coding));
    conv_3_ushort4_16b_to_10b_msb(rgb);
    return swap_bytes(pack_10_bit_fields(rgb[BLUE], rgb[GREEN], rgb[RED]));
}

// v210 is the sequence U, Y, V, Y at three samples a word. Twelve pixels fill eight words, and each third of those
// holds four. A pair of pixels has the chroma of its first.

enum { V210_THIRDS = CL_VECTOR12 / CL_VECTOR4 };

void conv_2_uint4_yuv422_v210_to_3_ushort4(ushort4* yuv, uint8 words, uint third)
{
    const ushort8 low = convert_ushort8(words & MAX_10_BIT);
    const ushort8 middle = convert_ushort8((words >> 10) & MAX_10_BIT);
    const ushort8 high = convert_ushort8((words >> 20) & MAX_10_BIT);

    ushort8 uyvy;
    switch (third) {
    case 0: uyvy = (ushort8)(low.s0, middle.s0, high.s0, low.s1, middle.s1, high.s1, low.s2, middle.s2); break;
    case 1: uyvy = (ushort8)(high.s2, low.s3, middle.s3, high.s3, low.s4, middle.s4, high.s4, low.s5); break;
    default: uyvy = (ushort8)(middle.s5, high.s5, low.s6, middle.s6, high.s6, low.s7, middle.s7, high.s7);
    }
    yuv[YUV_Y] = uyvy.odd;
    yuv[YUV_U] = uyvy.s0044;
    yuv[YUV_V] = uyvy.s2266;
}

void conv_2_uint4_yuv422_v210_to_3_float4_rgb(float4* fval, uint8 words, uint third, Coding coding)
{
    ushort4 yuv[NUM_YUV];
    conv_2_uint4_yuv422_v210_to_3_ushort4(yuv, words, third);
    conv_3_ushort4_yuv_to_float4(fval, yuv[YUV_Y], yuv[YUV_U], yuv[YUV_V], coding);
}

ushort8 to_uyvy(const ushort4* yuv)
{
    return ((ushort8)(yuv[YUV_Y], yuv[YUV_U].even, yuv[YUV_V].even)).s40615273;
}

/// `yuv` holds the three planes of each third in turn.
uint8 conv_3_ushort4_to_2_uint4_yuv422_v210(const ushort4* yuv)
{
    const ushort8 middle = to_uyvy(yuv + NUM_YUV);
    const ushort16 head = (ushort16)(to_uyvy(yuv), middle), tail = (ushort16)(middle, to_uyvy(yuv + 2 * NUM_YUV));
    return (uint8)(pack_10_bit_fields(head.s0369, head.s147a, head.s258b),
                   pack_10_bit_fields(tail.s47ad, tail.s58be, tail.s69cf));
}

/// `fval` holds the three planes of each third in turn.
uint8 conv_3_3_float4_rgb_to_2_uint4_yuv422_v210(const float4* fval, Coding coding)
{
    ushort4 yuv[V210_THIRDS * NUM_YUV];
    for (int third = 0; third < V210_THIRDS; ++third) {
        conv_3_float4_to_ushort4_yuv(yuv + third * NUM_YUV, fval + third * NUM_RGB, widen_to_16_bits(coding));
        conv_3_ushort4_16b_to_10b_msb(yuv + third * NUM_YUV);
    }
    return conv_3_ushort4_to_2_uint4_yuv422_v210(yuv);
}
