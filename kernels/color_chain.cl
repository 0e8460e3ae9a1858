// The two colour chains, for the pixels that a work item holds at one time: one, or else four.
#include "color_stages.cl"

#if PIXELS_PER_ITEM == 1
#define GROUP_VECTORS 1
#define FORM(function) function##_aos
#else
#define GROUP_VECTORS NUM_RGB
#define FORM(function) function
#endif

// clang-format off
#define STAGE(F, KIND, s) F(uint, s##_enable), KIND(F, s)
#define COLOR_OPT_STAGES(F) STAGE(F, LUT1D, copt_lut1d), STAGE(F, LUT3D, copt_lut3d)

#define DEVELOPMENT_STAGES(F) COLOR_OPT_STAGES(F), STAGE(F, MATRIX, matrix33)

#define ADJUSTMENT_STAGES(F) COLOR_OPT_STAGES(F), \
    STAGE(F, LUT1D, log2lin_lut1d), STAGE(F, LUTY, input_luty), STAGE(F, LUT1D, input_lut1d), \
    STAGE(F, MATRIX, ict_matrix33), STAGE(F, LUT1D, lin2log_lut1d), STAGE(F, LUT3D, ict_lut3d), \
    STAGE(F, LUT1D, ict_lut1d), STAGE(F, CDL, asccdl), \
    STAGE(F, MATRIX, oct_matrix33), STAGE(F, LUT1D, oct_lut1d), STAGE(F, LUT3D, oct_lut3d), \
    STAGE(F, LUT1D, hdr1_lut1d), STAGE(F, LUTY, hdr_luty), STAGE(F, LUT1D, hdr2_lut1d)

#define RUN(function, KIND, s) if (s##_enable) FORM(function)(fval, KIND(PASS, s))
// clang-format on

/// The 1D table switches the pair. A cube that is not enabled was never uploaded.
void optimize_color(float4* fval, COLOR_OPT_STAGES(DECLARE))
{
    RUN(do_lookup1d, LUT1D, copt_lut1d);
    if (copt_lut1d_enable)
        RUN(do_lookup3d, LUT3D, copt_lut3d);
}

void development_core(float4* fval, DEVELOPMENT_STAGES(DECLARE))
{
    optimize_color(fval, COLOR_OPT_STAGES(PASS));
    RUN(do_matrix33, MATRIX, matrix33);
}

void adjustment_core(float4* fval, ADJUSTMENT_STAGES(DECLARE))
{
    optimize_color(fval, COLOR_OPT_STAGES(PASS));
    RUN(do_lookup1d, LUT1D, log2lin_lut1d);
    RUN(do_lookup_y, LUTY, input_luty);
    RUN(do_lookup1d, LUT1D, input_lut1d);
    RUN(do_matrix33, MATRIX, ict_matrix33);
    RUN(do_lookup1d, LUT1D, lin2log_lut1d);
    RUN(do_lookup3d_tetrahedral, LUT3D, ict_lut3d);
    RUN(do_lookup1d, LUT1D, ict_lut1d);
    RUN(do_asccdl, CDL, asccdl);
    RUN(do_matrix33, MATRIX, oct_matrix33);
    RUN(do_lookup1d, LUT1D, oct_lut1d);
    RUN(do_lookup3d_tetrahedral, LUT3D, oct_lut3d);
    RUN(do_lookup1d, LUT1D, hdr1_lut1d);
    RUN(do_lookup_y, LUTY, hdr_luty);
    RUN(do_lookup1d, LUT1D, hdr2_lut1d);
}
