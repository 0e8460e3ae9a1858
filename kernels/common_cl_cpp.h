// Constants that the host code and the OpenCL colour program must agree on. This file is both C++ and OpenCL C.
#ifdef __cplusplus
#pragma once
#define TALVO_PLEXA_SHARED_FLOAT inline constexpr float
namespace talvo_plexa {
#else
#define TALVO_PLEXA_SHARED_FLOAT __constant float
#endif

/// Pixels per work item of the colour kernel, where it is not one.
enum { CL_VECTOR4 = 4, CL_VECTOR12 = 12 };

enum { RED, GREEN, BLUE, NUM_RGB };
enum { YUV_Y, YUV_U, YUV_V, NUM_YUV };

enum {
    NUM_RGBA = 4,
    LUT1D_MAX_SIZE = 65536,
    LUT3D_MAX_CUBE_SIZE = 66,
    LUT3D_NUM_COPIES_CPU = 8, ///< The CPU keeps the eight corners of each colour-optimisation cell together.
};

/// Luma weights of the ASC CDL's saturation.
TALVO_PLEXA_SHARED_FLOAT SAT_COEF_709_R = 0.2126f, SAT_COEF_709_G = 0.7152f, SAT_COEF_709_B = 0.0722f;

/// Luma weights of the luminance curves.
TALVO_PLEXA_SHARED_FLOAT R_2020 = 0.2627f, G_2020 = 0.6780f, B_2020 = 0.0593f;

#undef TALVO_PLEXA_SHARED_FLOAT
#ifdef __cplusplus
} // namespace talvo_plexa
#endif
