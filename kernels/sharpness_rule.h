// The constants of the sharpness rule, for the kernel and for the host engine.
//
// The rule takes a horizontal and a vertical detail from the luminance, limits each by the peak of its neighbourhood
// so that strong edges do not ring, mixes them, drops what is small enough to be noise, weakens the rest in the dark,
// and adds it to R, G and B alike. Levels count in 1/256 of the input range.

#ifdef __OPENCL_VERSION__
#define SHARPNESS_CONSTANT __constant
#else
#pragma once
#define SHARPNESS_CONSTANT constexpr
namespace talvo_plexa::sharpness {
#endif

// The weights of R and B, and of G, in the luminance.
SHARPNESS_CONSTANT float rRB = 64.0f;
SHARPNESS_CONSTANT float rG = 128.0f;
SHARPNESS_CONSTANT float OUTPUT_GAIN = 1.0f / 256;

// The low-pass and the high-pass, by distance from the centre. The high-pass's taps sum to zero.
SHARPNESS_CONSTANT float LPF0 = 0.5f;
SHARPNESS_CONSTANT float LPF1 = 0.25f;
SHARPNESS_CONSTANT float HPF0 = 150.0f / 256;
SHARPNESS_CONSTANT float HPF1 = -53.0f / 256;
SHARPNESS_CONSTANT float HPF2 = -22.0f / 256;

// Four phases that interpolate a detail around the fourth of six samples, to find its peak between them.
SHARPNESS_CONSTANT float UPCON[4][6] = {
    {0.0f, 1.0f / 32, -3.0f / 32, 27.0f / 32, 10.0f / 32, -3.0f / 32},
    {0.0f, -1.0f / 32, 2.0f / 32, 30.0f / 32, 2.0f / 32, -1.0f / 32},
    {0.0f, -3.0f / 32, 10.0f / 32, 27.0f / 32, -3.0f / 32, 1.0f / 32},
    {1.0f / 32, -4.0f / 32, 19.0f / 32, 19.0f / 32, -4.0f / 32, 1.0f / 32},
};

// The limits of a positive and a negative detail, and by how much their mix may pass the larger one.
SHARPNESS_CONSTANT float CLIP_POS = 40.0f;
SHARPNESS_CONSTANT float CLIP_NEG = 24.0f;
SHARPNESS_CONSTANT float MIX_OFFSET = 1.0f;

// The rule takes the side of a detail's sign in three places: the limit of the detail, the side of the peaks that
// limit it, and the side of the peak around a sample. Where the picture is one level, a detail is zero, or a residue
// of rounding of either sign; and a residue that tipped the side would change the limit of a strong detail the other
// way that it meets, or a neighbour's peak, by much. So for values below zero by less than SIDE_BLEND the answer passes
// linearly from the negative side's to the positive side's, which zero and every value above keep. The width lies far
// above rounding, well below what the coring takes away, and is wide enough that a nudge of the input's last bits moves
// no pixel by much through the passage. It is a power of two, so that its scale is exact.
SHARPNESS_CONSTANT float SIDE_BLEND = 1.0f / 4;
SHARPNESS_CONSTANT float SIDE_BLEND_SCALE = 4.0f;

// Coring: nothing up to the first level, half the slope up to the second, and all of it from there on.
SHARPNESS_CONSTANT float FCOR_LEV_1 = 31.0f / 32;
SHARPNESS_CONSTANT float FCOR_LEV_2 = 47.0f / 32;
SHARPNESS_CONSTANT float FCOR_LEV = 39.0f / 32;

// The gain in the dark, and the luminance and slope at which it rises from there to 1.
SHARPNESS_CONSTANT float LEVEL_CLIP = 0.25f;
SHARPNESS_CONSTANT float LEVEL_START = 174.0f / 32;
SHARPNESS_CONSTANT float LEVEL_SLOPE = 3.0f;

// How far each step looks to the left or up, and to the right or down.
enum {
    HPF_REACH = 2,
    UPCON_BEFORE = 3,
    UPCON_AFTER = 2,
    AGC_REACH = 4,
    DETAIL_BEFORE = AGC_REACH + UPCON_BEFORE,
    DETAIL_AFTER = AGC_REACH + UPCON_AFTER,
    RULE_BEFORE = DETAIL_BEFORE + HPF_REACH,
    RULE_AFTER = DETAIL_AFTER + HPF_REACH
};

#ifndef __OPENCL_VERSION__
} // namespace talvo_plexa::sharpness
#endif
#undef SHARPNESS_CONSTANT
