// The parameter blocks of the colour module. Their fields are named like the arguments of the OpenCL colour kernel.
//
// Tables are not copied: they must stay valid and unchanged until the module gets another block or is uninitialised.
#pragma once

#include "pipeline/video_format.h"

#include <array>
#include <cstdint>

namespace talvo_plexa {

enum class ColorConvKind : uint32_t {
    Development = 0, ///< Takes a `ColorConvDevelopmentParam`.
    Adjustment = 1,  ///< Takes a `ColorConvAdjustmentParam`.
};

/// Nine coefficients in row order.
using Matrix33 = std::array<float, 9>;

/// A table for each channel, or a luminance curve, which uses `table_r` alone.
struct Lut1dParam {
    bool enable = false;
    const float* table_r = nullptr;
    const float* table_g = nullptr; ///< Null: the red table serves.
    const float* table_b = nullptr; ///< Null: the red table serves.
    uint32_t size = 0;              ///< Entries in each table, 2 to `LUT1D_MAX_SIZE`.
    float in_min = 0.0f;            ///< The input of the first entry.
    float in_max = 0.0f;            ///< The input of the last entry.

    std::array<const float*, 3> tables() const
    {
        return {table_r, table_g ? table_g : table_r, table_b ? table_b : table_r};
    }
};

struct Lut3dParam {
    bool enable = false;
    /// Entries of four floats (R, G, B, unused), 16-byte aligned; that of (r, g, b) is (r * size + g) * size + b.
    const float* table = nullptr;
    uint32_t size = 0; ///< The cube's edge, 2 to `LUT3D_MAX_CUBE_SIZE`.
    float in_min = 0.0f;
    float in_max = 0.0f;
};

struct Matrix33Param {
    bool enable = false;
    Matrix33 coefficients{};
};

struct AscCdlParam {
    bool enable = false;
    float asccdl_norm = 0.0f; ///< Values are divided by it before the CDL and multiplied by it afterwards.
    float slope_r = 0.0f, slope_g = 0.0f, slope_b = 0.0f;
    float offset_r = 0.0f, offset_g = 0.0f, offset_b = 0.0f;
    float power_r = 0.0f, power_g = 0.0f, power_b = 0.0f;
    float sat = 0.0f;

    std::array<float, 3> slopes() const { return {slope_r, slope_g, slope_b}; }
    std::array<float, 3> offsets() const { return {offset_r, offset_g, offset_b}; }
    std::array<float, 3> powers() const { return {power_r, power_g, power_b}; }
};

/// The head of both kinds of block.
struct ColorConvParamBase {
    uint32_t num_threads = 0; ///< At least 1 on the CPU.
    VideoFormat output_format = VideoFormat::None;
    bool flip_v = false;
    bool flip_h = false;
    uint32_t black_lines = 0; ///< Rows of super black at the top of the frame, and as many at the bottom.
    /// The codes of 0.0 and 1.0, as wide as the caller's, so that `checkLevels` judges them as given. Those that pass
    /// it fit in 16 bits; float formats ignore their levels.
    uint32_t in_black = 0;
    uint32_t in_white = 0;
    uint32_t out_black = 0;
    uint32_t out_white = 0;
    bool disable_aos = false; ///< Forbids the OpenCL kernel that takes one pixel per work item.
    /// The colour-optimisation pair is one stage, and its two records are enabled together.
    Lut1dParam copt_lut1d;
    Lut3dParam copt_lut3d;

    /// Whether an OpenCL device converts one pixel per work item, and not groups of four or twelve.
    static constexpr bool uses_aos_processing_cl(bool disableAos, VideoFormat input, VideoFormat output)
    {
        using enum VideoFormat;
        return !disableAos && (input == RgbF32 || input == RgbU16) &&
               (output == RgbF32 || output == RgbF16 || output == RgbU16 || output == RgbU16Packed ||
                output == RgbaU16Packed || output == Rgba8 || output == Bgra8 || output == BgraF32);
    }
};

struct ColorConvDevelopmentParam : ColorConvParamBase {
    Matrix33Param matrix33;
};

struct ColorConvAdjustmentParam : ColorConvParamBase {
    Matrix33 yuv2rgb_matrix33{}; ///< For YCbCr input.
    Matrix33 rgb2yuv_matrix33{}; ///< For YCbCr output.
    Lut1dParam log2lin_lut1d;
    Lut1dParam input_luty;
    Lut1dParam input_lut1d;
    Matrix33Param ict_matrix33;
    Lut1dParam lin2log_lut1d;
    Lut3dParam ict_lut3d;
    Lut1dParam ict_lut1d;
    AscCdlParam asccdl;
    Matrix33Param oct_matrix33;
    Lut1dParam oct_lut1d;
    Lut3dParam oct_lut3d;
    Lut1dParam hdr1_lut1d;
    Lut1dParam hdr_luty;
    Lut1dParam hdr2_lut1d;
};

/// Shows `visitor` the stages of `block`, a block of this kind, in the order in which they run, enabled or not.
template <class Visitor>
void forEachStage(ColorConvKind kind, const ColorConvParamBase& block, Visitor&& visitor)
{
    visitor.colorOpt(block.copt_lut1d, block.copt_lut3d);
    if (kind == ColorConvKind::Development) {
        visitor.matrix(static_cast<const ColorConvDevelopmentParam&>(block).matrix33);
        return;
    }
    const auto& param = static_cast<const ColorConvAdjustmentParam&>(block);
    visitor.lut1d(param.log2lin_lut1d);
    visitor.lutY(param.input_luty);
    visitor.lut1d(param.input_lut1d);
    visitor.matrix(param.ict_matrix33);
    visitor.lut1d(param.lin2log_lut1d);
    visitor.lut3d(param.ict_lut3d);
    visitor.lut1d(param.ict_lut1d);
    visitor.ascCdl(param.asccdl);
    visitor.matrix(param.oct_matrix33);
    visitor.lut1d(param.oct_lut1d);
    visitor.lut3d(param.oct_lut3d);
    visitor.lut1d(param.hdr1_lut1d);
    visitor.lutY(param.hdr_luty);
    visitor.lut1d(param.hdr2_lut1d);
}

} // namespace talvo_plexa
