// The colour stages. Each works in place, and has two forms: one for four pixels in three planes, `fval[RED]` to
// `fval[BLUE]`, and one, ending in `_aos`, for the single pixel (R, G, B, unused) in `*fval`.
#include "common_cl_cpp.h"

// The arguments of each kind of stage, written once: with F = DECLARE they are a parameter list, with F = PASS the
// arguments of a call.
#define DECLARE(type, name) type name
#define PASS(type, name) name

#define LUT3D_CL_TYPE __global const float4*

// clang-format off
#define GRID(F, s)   F(uint, s##_size), F(float, s##_in_min), F(float, s##_in_max)
#define LUTY(F, s)   F(__global const float*, s##_table), GRID(F, s)
#define LUT3D(F, s)  F(LUT3D_CL_TYPE, s##_table), GRID(F, s)
#define LUT1D(F, s)  F(__global const float*, s##_table_r), F(__global const float*, s##_table_g), \
                     F(__global const float*, s##_table_b), GRID(F, s)
#define MATRIX(F, s) F(float, s##_1), F(float, s##_2), F(float, s##_3), \
                     F(float, s##_4), F(float, s##_5), F(float, s##_6), \
                     F(float, s##_7), F(float, s##_8), F(float, s##_9)
#define CDL(F, s)    F(float, s##_norm), F(float, slope_r), F(float, slope_g), F(float, slope_b), \
                     F(float, offset_r), F(float, offset_g), F(float, offset_b), \
                     F(float, power_r), F(float, power_g), F(float, power_b), F(float, sat)
// clang-format on

#define LUMA_709(r, g, b) (SAT_COEF_709_R * (r) + SAT_COEF_709_G * (g) + SAT_COEF_709_B * (b))
#define LUMA_2020(r, g, b) (R_2020 * (r) + G_2020 * (g) + B_2020 * (b))

/// Unlike `clamp`, turns NaN into `minval`.
float4 my_clamp(float4 x, float minval, float maxval)
{
    return fmin(fmax(x, (float4)(minval)), (float4)(maxval));
}

/// Unlike `mix`, rounds alike on every device.
float4 interpolate(float4 from, float4 to, float4 fraction)
{
    return from + (to - from) * fraction;
}

/// Turns three planes into four pixels.
void to_pixels(float4* pixels, const float4* fval)
{
    pixels[0] = (float4)(fval[RED].s0, fval[GREEN].s0, fval[BLUE].s0, 0.0f);
    pixels[1] = (float4)(fval[RED].s1, fval[GREEN].s1, fval[BLUE].s1, 0.0f);
    pixels[2] = (float4)(fval[RED].s2, fval[GREEN].s2, fval[BLUE].s2, 0.0f);
    pixels[3] = (float4)(fval[RED].s3, fval[GREEN].s3, fval[BLUE].s3, 0.0f);
}

void to_planes(float4* fval, const float4* pixels)
{
    fval[RED] = (float4)(pixels[0].x, pixels[1].x, pixels[2].x, pixels[3].x);
    fval[GREEN] = (float4)(pixels[0].y, pixels[1].y, pixels[2].y, pixels[3].y);
    fval[BLUE] = (float4)(pixels[0].z, pixels[1].z, pixels[2].z, pixels[3].z);
}

/// The two table entries between which each of four values lies.
typedef struct {
    uint4 index;
    uint4 next;
    float4 fraction;
} GridPosition;

/// The indices stay inside the table for every input, NaN included.
GridPosition locate(float4 x, GRID(DECLARE, lut))
{
    const uint last = lut_size - 1;
    const float4 scaled = (my_clamp(x, lut_in_min, lut_in_max) - lut_in_min) / (lut_in_max - lut_in_min) * (float)last;
    const float4 position = my_clamp(scaled, 0.0f, (float)last);

    GridPosition at;
    at.index = convert_uint4_rtz(position);
    at.next = min(at.index + 1u, (uint4)(last));
    at.fraction = position - convert_float4(at.index);
    return at;
}

float4 gather(__global const float* table, uint4 index)
{
    return (float4)(table[index.s0], table[index.s1], table[index.s2], table[index.s3]);
}

float4 lookup_plane(float4 x, LUTY(DECLARE, lut))
{
    const GridPosition at = locate(x, GRID(PASS, lut));
    return interpolate(gather(lut_table, at.index), gather(lut_table, at.next), at.fraction);
}

void do_lookup1d(float4* fval, LUT1D(DECLARE, lut))
{
    fval[RED] = lookup_plane(fval[RED], lut_table_r, GRID(PASS, lut));
    fval[GREEN] = lookup_plane(fval[GREEN], lut_table_g, GRID(PASS, lut));
    fval[BLUE] = lookup_plane(fval[BLUE], lut_table_b, GRID(PASS, lut));
}

void do_lookup1d_aos(float4* fval, LUT1D(DECLARE, lut))
{
    const GridPosition at = locate(*fval, GRID(PASS, lut));
    const float4 from = (float4)(lut_table_r[at.index.x], lut_table_g[at.index.y], lut_table_b[at.index.z], 0.0f);
    const float4 to = (float4)(lut_table_r[at.next.x], lut_table_g[at.next.y], lut_table_b[at.next.z], 0.0f);
    *fval = interpolate(from, to, at.fraction);
}

/// The table holds a gain for each luminance.
void do_lookup_y(float4* fval, LUTY(DECLARE, lut))
{
    const float4 gain = lookup_plane(LUMA_2020(fval[RED], fval[GREEN], fval[BLUE]), LUTY(PASS, lut));
    for (int c = 0; c < NUM_RGB; ++c)
        fval[c] *= gain;
}

void do_lookup_y_aos(float4* fval, LUTY(DECLARE, lut))
{
    const float4 pixel = *fval;
    *fval = pixel * lookup_plane((float4)(LUMA_2020(pixel.x, pixel.y, pixel.z)), LUTY(PASS, lut)).x;
}

/// The cube's entry at a grid point, which may lie one step outside it.
float4 lut3dval(LUT3D_CL_TYPE lut_table, uint lut_size, uint rr, uint gg, uint bb)
{
    const uint last = lut_size - 1;
    return lut_table[(min(rr, last) * lut_size + min(gg, last)) * lut_size + min(bb, last)];
}

/// Trilinear: along blue, then green, then red.
void do_lookup3d_aos(float4* fval, LUT3D(DECLARE, lut))
{
    const GridPosition at = locate(*fval, GRID(PASS, lut));
    float4 faces[2];
    for (uint r = 0; r < 2; ++r) {
        float4 edges[2];
        for (uint g = 0; g < 2; ++g) {
            const float4 from = lut3dval(lut_table, lut_size, at.index.x + r, at.index.y + g, at.index.z);
            const float4 to = lut3dval(lut_table, lut_size, at.index.x + r, at.index.y + g, at.next.z);
            edges[g] = interpolate(from, to, at.fraction.zzzz);
        }
        faces[r] = interpolate(edges[0], edges[1], at.fraction.yyyy);
    }
    *fval = interpolate(faces[0], faces[1], at.fraction.xxxx);
}

/// The tetrahedra of a cell: the steps to the second and to the third corner, then the channels by falling fraction.
__constant uint tp[7][9] = {
    {0, 1, 0, 1, 1, 0, GREEN, RED, BLUE}, // All three fractions are equal.
    {1, 0, 0, 1, 0, 1, RED, BLUE, GREEN}, //
    {0, 1, 0, 1, 1, 0, GREEN, RED, BLUE}, //
    {1, 0, 0, 1, 1, 0, RED, GREEN, BLUE}, //
    {0, 0, 1, 0, 1, 1, BLUE, GREEN, RED}, //
    {0, 0, 1, 1, 0, 1, BLUE, RED, GREEN}, //
    {0, 1, 0, 0, 1, 1, GREEN, BLUE, RED},
};

float channel_of(float4 pixel, uint channel)
{
    return channel == RED ? pixel.x : channel == GREEN ? pixel.y : pixel.z;
}

void do_lookup3d_tetrahedral_aos(float4* fval, LUT3D(DECLARE, lut))
{
    const GridPosition at = locate(*fval, GRID(PASS, lut));
    const uint4 i = at.index;
    const float4 f = at.fraction;
    __constant uint* row = tp[4 * (f.x < f.z) + 2 * (f.z < f.y) + (f.y < f.x)];

    const float4 first = lut3dval(lut_table, lut_size, i.x, i.y, i.z);
    const float4 second = lut3dval(lut_table, lut_size, i.x + row[0], i.y + row[1], i.z + row[2]);
    const float4 third = lut3dval(lut_table, lut_size, i.x + row[3], i.y + row[4], i.z + row[5]);
    const float4 last = lut3dval(lut_table, lut_size, i.x + 1, i.y + 1, i.z + 1);
    const float a = channel_of(f, row[6]), b = channel_of(f, row[7]), c = channel_of(f, row[8]);
    *fval = (1.0f - a) * first + (a - b) * second + (b - c) * third + c * last;
}

// A cube's entries are pixels, so its lookups take the four pixels one by one.
#define DEFINE_CUBE_LOOKUP(name)                                                                                       \
    void name(float4* fval, LUT3D(DECLARE, lut))                                                                       \
    {                                                                                                                  \
        float4 pixels[CL_VECTOR4];                                                                                     \
        to_pixels(pixels, fval);                                                                                       \
        for (int k = 0; k < CL_VECTOR4; ++k)                                                                           \
            name##_aos(&pixels[k], LUT3D(PASS, lut));                                                                  \
        to_planes(fval, pixels);                                                                                       \
    }
DEFINE_CUBE_LOOKUP(do_lookup3d)
DEFINE_CUBE_LOOKUP(do_lookup3d_tetrahedral)

#define CDL_MAX_BASE 20.0f
/// Keeps a large power finite, which the saturation would otherwise turn into NaN, and so into black.
#define CDL_MAX_RESULT 0x1p127f

/// `powr`, whose error the standard bounds on every device, unlike that of `native_powr`.
float4 slope_offset_power(float4 x, float norm, float4 slope, float4 offset, float4 power)
{
    return fmin(powr(my_clamp(x / norm * slope + offset, 0.0f, CDL_MAX_BASE), power), (float4)(CDL_MAX_RESULT));
}

void do_asccdl(float4* fval, CDL(DECLARE, cdl))
{
    fval[RED] = slope_offset_power(fval[RED], cdl_norm, (float4)(slope_r), (float4)(offset_r), (float4)(power_r));
    fval[GREEN] = slope_offset_power(fval[GREEN], cdl_norm, (float4)(slope_g), (float4)(offset_g), (float4)(power_g));
    fval[BLUE] = slope_offset_power(fval[BLUE], cdl_norm, (float4)(slope_b), (float4)(offset_b), (float4)(power_b));
    const float4 luma = LUMA_709(fval[RED], fval[GREEN], fval[BLUE]);
    for (int c = 0; c < NUM_RGB; ++c)
        fval[c] = ((fval[c] - luma) * sat + luma) * cdl_norm;
}

void do_asccdl_aos(float4* fval, CDL(DECLARE, cdl))
{
    const float4 slope = (float4)(slope_r, slope_g, slope_b, 1.0f);
    const float4 offset = (float4)(offset_r, offset_g, offset_b, 0.0f);
    const float4 power = (float4)(power_r, power_g, power_b, 1.0f);
    const float4 graded = slope_offset_power(*fval, cdl_norm, slope, offset, power);
    const float luma = LUMA_709(graded.x, graded.y, graded.z);
    *fval = ((graded - luma) * sat + luma) * cdl_norm;
}

void do_matrix33(float4* fval, MATRIX(DECLARE, m))
{
    const float4 r = fval[RED], g = fval[GREEN], b = fval[BLUE];
    fval[RED] = m_1 * r + m_2 * g + m_3 * b;
    fval[GREEN] = m_4 * r + m_5 * g + m_6 * b;
    fval[BLUE] = m_7 * r + m_8 * g + m_9 * b;
}

/// By columns and not by dot products: the unused lane may hold a NaN from a caller's cube.
void do_matrix33_aos(float4* fval, MATRIX(DECLARE, m))
{
    const float4 pixel = *fval;
    *fval = (float4)(m_1, m_4, m_7, 0.0f) * pixel.x + (float4)(m_2, m_5, m_8, 0.0f) * pixel.y +
            (float4)(m_3, m_6, m_9, 0.0f) * pixel.z;
}
