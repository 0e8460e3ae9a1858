// The template of the colour kernel. The host fills in every name that begins with TMP_: the chain, the pixels per
// work item (1, 4 or 12), and the parameters and statements of the two pixel formats.
#pragma OPENCL FP_CONTRACT OFF

#define IS_ADJUSTMENT TMP_IS_ADJUSTMENT
#define PIXELS_PER_ITEM TMP_PIXELS_PER_ITEM

#include "color_chain.cl"
#include "color_formats.cl"

#define GROUPS_PER_ITEM ((PIXELS_PER_ITEM + CL_VECTOR4 - 1) / CL_VECTOR4)

#if IS_ADJUSTMENT
#define CHAIN_PARAMETERS                                                                                               \
    MATRIX(DECLARE, yuv2rgb_matrix33), MATRIX(DECLARE, rgb2yuv_matrix33), ADJUSTMENT_STAGES(DECLARE)
#define RUN_CHAIN(fval) adjustment_core(fval, ADJUSTMENT_STAGES(PASS))
#define YUV_MATRIX(name) MATRIX(PASS, name)
#else
#define CHAIN_PARAMETERS DEVELOPMENT_STAGES(DECLARE)
#define RUN_CHAIN(fval) development_core(fval, DEVELOPMENT_STAGES(PASS))
#define YUV_MATRIX(name) 0.0f
#endif

/// Where the pixels of a work item begin in the mirrored stripe. The host places the stripe in the frame.
uint mirror(uint pixel_id, uint total_pixels, uint width, uint flip_v, uint flip_h)
{
    if (!flip_v && !flip_h)
        return pixel_id;
    const uint row = pixel_id / width, column = pixel_id % width;
    return (flip_v ? total_pixels / width - 1 - row : row) * width +
           (flip_h ? width - PIXELS_PER_ITEM - column : column);
}

/// Of the destination stripe, the pixels from `valid_pixel_start` up to `invalid_pixel_start` are picture, and the
/// others letterbox. With flips, letterbox or v210, the pixels of a work item must lie in one row; otherwise they may
/// straddle rows, and the last item takes what is left of `total_pixels`.
__kernel void kernel_color_conv(const uint real_items, const uint total_pixels, const uint src_pixel_offset,
                                const uint dst_pixel_offset, const uint valid_pixel_start,
                                const uint invalid_pixel_start, TMP_INPUT_ARGS, TMP_OUTPUT_ARGS, ushort in_black,
                                ushort in_white, ushort out_black, ushort out_white, uint flip_v, uint flip_h,
                                uint width, float in_code_black, float in_inverse_range, float in_chroma_neutral,
                                float in_chroma_inverse_range, CHAIN_PARAMETERS)
{
    if (get_global_id(0) >= real_items)
        return;
    const uint pixel_id = (uint)get_global_id(0) * PIXELS_PER_ITEM;
    const uint target = mirror(pixel_id, total_pixels, width, flip_v, flip_h);
    const uint count = min(total_pixels - pixel_id, (uint)PIXELS_PER_ITEM);
    const Span dst = {dst_pixel_offset + target, count};

    float4 foutput[GROUPS_PER_ITEM * GROUP_VECTORS];
    if (target < valid_pixel_start || target >= invalid_pixel_start) {
        // Super black is black at level 0; the white level still says where neutral chroma is.
        const Coding output_coding = {0, out_white, width, {0.0f}};
        for (int v = 0; v < GROUPS_PER_ITEM * GROUP_VECTORS; ++v)
            foutput[v] = (float4)(0.0f);
        TMP_STATEMENT_STORE_SUPER_BLACK;
        return;
    }

    const Coding input_coding = {in_black,
                                 in_white,
                                 width,
                                 {YUV_MATRIX(yuv2rgb_matrix33)},
                                 in_code_black,
                                 in_inverse_range,
                                 in_chroma_neutral,
                                 in_chroma_inverse_range};
    for (uint group = 0; group < GROUPS_PER_ITEM; ++group) {
        const Span src = {src_pixel_offset + pixel_id + group * CL_VECTOR4, min(count, (uint)CL_VECTOR4)};
        float4 fval[GROUP_VECTORS];
        TMP_STATEMENT_CONV_INPUT_TYPE;
        RUN_CHAIN(fval);

        const uint slot = flip_h ? GROUPS_PER_ITEM - 1 - group : group;
        for (int v = 0; v < GROUP_VECTORS; ++v)
            foutput[slot * GROUP_VECTORS + v] = PIXELS_PER_ITEM > 1 && flip_h ? fval[v].wzyx : fval[v];
    }

    const Coding output_coding = {out_black, out_white, width, {YUV_MATRIX(rgb2yuv_matrix33)}};
    TMP_STATEMENT_CONV_OUTPUT_TYPE;
}
