// One work item per pixel; a work-group lies within one row, and shares that row's filters through local memory.
// Columns and rows beyond the picture repeat its edge. Rows beyond the stripe come from the buffer's margins.
#include "sharpness_rule.h"

#pragma OPENCL FP_CONTRACT OFF

typedef struct {
    __global const float* r;
    __global const float* g;
    __global const float* b;
    int width;
    int top;    ///< The row of the stripe at which the picture starts: 0, or above the stripe.
    int bottom; ///< The row of the stripe at which the picture ends.
    float strength;
} Source;

/// A detail after the gain control, and the limit that applied to it.
typedef struct {
    float value;
    float limit;
} Detail;

float luminance(const Source* src, int x, int y)
{
    const int i = clamp(y, src->top, src->bottom) * src->width + clamp(x, 0, src->width - 1);
    return ((src->r[i] + src->b[i]) * rRB + src->g[i] * rG) * src->strength;
}

float lowPass(float before, float centre, float after)
{
    return LPF0 * centre + LPF1 * (after + before);
}

/// The centre's tap is minus twice the others: where the five samples are one level the detail is exactly zero, and
/// has no sign of rounding.
float highPass(float s0, float s1, float s2, float s3, float s4)
{
    const float twice = s2 + s2;
    return HPF1 * ((s3 + s1) - twice) + HPF2 * ((s4 + s0) - twice);
}

/// Below zero by less than SIDE_BLEND, `value` does not choose a side: the answer passes linearly from the negative
/// side's to the positive side's.
bool blendsSides(float value)
{
    return value < 0.0f && value > -SIDE_BLEND;
}

float blendSides(float value, float negative, float positive)
{
    return negative * (-value * SIDE_BLEND_SCALE) + positive * ((value + SIDE_BLEND) * SIDE_BLEND_SCALE);
}

/// The extreme of the signal around `s3`, on that sample's side of zero.
float upconPeak(float s0, float s1, float s2, float s3, float s4, float s5)
{
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float phase = UPCON[i][0] * s0 + UPCON[i][1] * s1 + UPCON[i][2] * s2 + UPCON[i][3] * s3 +
                            UPCON[i][4] * s4 + UPCON[i][5] * s5;
        low = fmin(low, phase);
        high = fmax(high, phase);
    }
    return blendsSides(s3) ? blendSides(s3, low, high) : s3 < 0.0f ? low : high;
}

// Macros, because a function cannot take both local and private memory.
#define HIGH_PASS_FROM(s) highPass((s)[0], (s)[1], (s)[2], (s)[3], (s)[4])
#define UPCON_PEAK_FROM(s) upconPeak((s)[0], (s)[1], (s)[2], (s)[3], (s)[4], (s)[5])

float limited(float detail, float limit, float level)
{
    return level > limit ? detail * limit / level : detail;
}

/// Scales a detail down by as much as the highest of the peaks around it, on its side of zero, passes the limit.
Detail controlGain(float detail, const float* peaks)
{
    float low = 0.0f, high = 0.0f;
    for (int i = 0; i <= 2 * AGC_REACH; ++i) {
        low = fmin(low, peaks[i]);
        high = fmax(high, peaks[i]);
    }
    Detail result;
    if (blendsSides(detail)) {
        result.value = blendSides(detail, limited(detail, CLIP_NEG, -low), limited(detail, CLIP_POS, high));
        result.limit = blendSides(detail, CLIP_NEG, CLIP_POS);
    } else if (detail < 0.0f) {
        result.value = limited(detail, CLIP_NEG, -low);
        result.limit = CLIP_NEG;
    } else {
        result.value = limited(detail, CLIP_POS, high);
        result.limit = CLIP_POS;
    }
    return result;
}

/// The high-pass down each of three columns, and then their low-pass across: the host engine's order, so that both
/// round alike.
Detail verticalDetail(const Source* src, int x, int y)
{
    float columns[3][RULE_BEFORE + 1 + RULE_AFTER];
    for (int i = 0; i <= RULE_BEFORE + RULE_AFTER; ++i) {
        for (int c = 0; c < 3; ++c)
            columns[c][i] = luminance(src, x - 1 + c, y - RULE_BEFORE + i);
    }
    float details[DETAIL_BEFORE + 1 + DETAIL_AFTER];
    for (int i = 0; i <= DETAIL_BEFORE + DETAIL_AFTER; ++i)
        details[i] =
            lowPass(HIGH_PASS_FROM(columns[0] + i), HIGH_PASS_FROM(columns[1] + i), HIGH_PASS_FROM(columns[2] + i));
    float peaks[2 * AGC_REACH + 1];
    for (int i = 0; i <= 2 * AGC_REACH; ++i)
        peaks[i] = UPCON_PEAK_FROM(details + i);
    return controlGain(details[DETAIL_BEFORE], peaks);
}

float mixAndCore(Detail horizontal, Detail vertical)
{
    const float limit = fmax(horizontal.limit, vertical.limit) + MIX_OFFSET;
    const float sum = horizontal.value + vertical.value;
    const float size = fmin(fabs(sum), limit);
    const float cored = size > FCOR_LEV_2 ? size - FCOR_LEV : fmax(0.5f * (size - FCOR_LEV_1), 0.0f);
    return sum < 0.0f ? -cored : cored;
}

/// `l` points at this pixel in the row's vertically smoothed luminance.
float levelGain(__local const float* l)
{
    const float darkest =
        fmin(fmin(lowPass(l[-2], l[-1], l[0]), lowPass(l[-1], l[0], l[1])), lowPass(l[0], l[1], l[2]));
    return clamp((darkest - LEVEL_START) * LEVEL_SLOPE + LEVEL_CLIP, LEVEL_CLIP, 1.0f);
}

__kernel void kernel_SharpnessCL(__global const float* srcR, __global const float* srcG, __global const float* srcB,
                                 uint srcR_offset, uint srcG_offset, uint srcB_offset, __global float* dstR,
                                 __global float* dstG, __global float* dstB, uint dstR_offset, uint dstG_offset,
                                 uint dstB_offset, __local float* work, uint global_width, uint local_width, uint width,
                                 uint height, float ratio, uint firstRow, uint frameHeight)
{
    const Source src = {srcR + srcR_offset, srcG + srcG_offset,
                        srcB + srcB_offset, width,
                        -(int)firstRow,     (int)frameHeight - 1 - (int)firstRow,
                        fabs(ratio)};
    const int gx = get_global_id(0) % global_width;
    const int gy = get_global_id(0) / global_width;
    const int lx = get_local_id(0);
    const int left = gx - lx;

    // Every item reaches every barrier, but only the columns that lie in the picture are worked for.
    const int columns = gy < height ? clamp(src.width - left, 0, (int)local_width) : 0;
    const int size_peak = columns + 2 * AGC_REACH;
    const int size_upcon = size_peak + UPCON_BEFORE + UPCON_AFTER;
    const int size_filter = size_upcon + 2 * HPF_REACH;
    __local float* Hdetail_Vlpf = work;
    __local float* Hdetail_Hhpf = Hdetail_Vlpf + size_filter;
    __local float* peak = Hdetail_Hhpf + size_upcon;

    for (int i = lx; i < size_filter; i += local_width) {
        const int x = left - RULE_BEFORE + i;
        Hdetail_Vlpf[i] = lowPass(luminance(&src, x, gy - 1), luminance(&src, x, gy), luminance(&src, x, gy + 1));
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int i = lx; i < size_upcon; i += local_width)
        Hdetail_Hhpf[i] = HIGH_PASS_FROM(Hdetail_Vlpf + i);
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int i = lx; i < size_peak; i += local_width)
        peak[i] = UPCON_PEAK_FROM(Hdetail_Hhpf + i);
    barrier(CLK_LOCAL_MEM_FENCE);

    if (lx < columns) {
        float peaks[2 * AGC_REACH + 1];
        for (int i = 0; i <= 2 * AGC_REACH; ++i)
            peaks[i] = peak[lx + i];
        const Detail horizontal = controlGain(Hdetail_Hhpf[lx + DETAIL_BEFORE], peaks);
        const float detail = mixAndCore(horizontal, verticalDetail(&src, gx, gy));
        const float gain = ratio < 0.0f ? -OUTPUT_GAIN : OUTPUT_GAIN;
        const float offset = detail * levelGain(Hdetail_Vlpf + lx + RULE_BEFORE) * gain;

        const uint index = width * gy + gx;
        dstR[dstR_offset + index] = src.r[index] + offset;
        dstG[dstG_offset + index] = src.g[index] + offset;
        dstB[dstB_offset + index] = src.b[index] + offset;
    }
}
