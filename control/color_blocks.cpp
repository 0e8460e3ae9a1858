/*
 * Turns a configuration into the parameter blocks of the colour modules. The blocks start from
 * shared heads that set threads, levels and output format, and are then filled from the control's
 * flat fields, the camera and frame matrices and the ColorOptLut. They are returned by value but
 * point into those tables, which must outlive them. Levels that 16 bits cannot hold go in as
 * kUnheldLevels; after the pipeline has refused them, the last function puts the given levels back
 * into the error text.
 */
#include "control/color_blocks.h"

#include "colorconv/color_conv_checks.h"
#include "control/camera_matrix.h"
#include "control/chain_rules.h"
#include "control/one_of.h"
#include "control/result.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace talvo_plexa {
namespace {

// The caller's 1D tables are taken to have this many entries; only a cube's size is read from the
// control.
constexpr uint32_t kCallerLut1dSize = 65536;
constexpr uint32_t k10To16Bits = 64;

// Heads ----------------------------------------------------------------------------------------------------------

template <class Block>
Block makeBlock(const PlexaParam& param)
{
    Block block;
    block.num_threads = param.threadCount();
    block.disable_aos = param.process_mode.disablesAos();
    return block;
}

struct BlockLevels {
    uint16_t black, white;
};

/// The block's 16-bit levels, or for a pair that they cannot hold the one that stands for it.
BlockLevels toBlockLevels(Levels levels, uint32_t scale = 1)
{
    // The products are taken in 64 bits, so that a large level cannot wrap round into range. For
    // v210, white 940 becomes 60160; 1024 would become 65536, one more than fits, and then the
    // pair is replaced as a whole.
    const uint64_t black = uint64_t{levels.black} * scale, white = uint64_t{levels.white} * scale;
    if (std::max(black, white) > UINT16_MAX)
        return {kUnheldLevels.black, kUnheldLevels.white};
    return {static_cast<uint16_t>(black), static_cast<uint16_t>(white)};
}

void setInputLevels(ColorConvParamBase& block, const PlexaParam& param)
{
    const auto [black, white] = toBlockLevels(param.inputLevels());
    block.in_black = black;
    block.in_white = white;
}

void setOutput(ColorConvParamBase& block, const PlexaParam& param, VideoFormat format)
{
    // The 4:2:2 stage packs the upper ten bits of each sample into v210.
    const uint32_t scale = format == VideoFormat::V210 ? k10To16Bits : 1;
    // The colour stage writes 16-bit 4:4:4 for both 4:2:2 formats, so v210's 10-bit levels are
    // scaled by 64, while those of Yuv422U16 stay as given.
    block.output_format = isSubsampledOutput(format) ? VideoFormat::Yuv444U16 : format;
    const auto [black, white] = toBlockLevels(param.outputLevels(), scale);
    block.out_black = black;
    block.out_white = white;
}

template <class Block>
Block makeColorConvHead(const PlexaParam& param)
{
    auto block = makeBlock<Block>(param);
    setInputLevels(block, param);
    // With a pillar-box or a marker to paint, this stage stops at planar float, and FormatConv
    // applies the output levels afterwards. setOutput() still fills them in here, but a float
    // format ignores them.
    setOutput(block, param, needsPixelEffect(param) ? VideoFormat::RgbF32 : param.outputVideoFormat());
    block.flip_v = isOneOf(param.output_origin, ORIGIN_BOTTOM_LEFT, ORIGIN_BOTTOM_RIGHT);
    block.flip_h = isOneOf(param.output_origin, ORIGIN_TOP_RIGHT, ORIGIN_BOTTOM_RIGHT);
    block.black_lines = static_cast<uint32_t>(param.scaling.placement.y);
    return block;
}

// Sets no flips and no letterbox, since the ColorConv block has already asked for both; a second
// flip would turn the picture back.
template <class Block>
Block makeFormatConvHead(const PlexaParam& param)
{
    auto block = makeBlock<Block>(param);
    setOutput(block, param, param.outputVideoFormat());
    return block;
}

// Stages ---------------------------------------------------------------------------------------------------------

template <class Stage>
Stage ifEnabled(const bool& enable, const Stage& stage)
{
    // The macros build the stage before this test, so the fields of a disabled stage are read as
    // well. Its table pointers are merely copied, and returning the default stage drops them.
    return isSet(enable) ? stage : Stage{};
}

// The control is flat: each stage is a run of fields that begin with its name.
#define LUT1D(control, stage)                                                                                          \
    ifEnabled(control.stage##_enable,                                                                                  \
              Lut1dParam{true, control.stage##_table_r, control.stage##_table_g, control.stage##_table_b,              \
                         kCallerLut1dSize, control.stage##_in_min, control.stage##_in_max})
#define LUTY(control, stage)                                                                                           \
    ifEnabled(control.stage##_enable, Lut1dParam{true, control.stage##_table, nullptr, nullptr, kCallerLut1dSize,      \
                                                 control.stage##_in_min, control.stage##_in_max})
#define LUT3D(control, stage)                                                                                          \
    ifEnabled(control.stage##_enable, Lut3dParam{true, control.stage##_table, control.stage##_size,                    \
                                                 control.stage##_in_min, control.stage##_in_max})

AscCdlParam ascCdlOf(const PlexaControlColorConv& c)
{
    return ifEnabled(c.asccdl_enable, AscCdlParam{true, c.asccdl_norm, c.slope_r, c.slope_g, c.slope_b, c.offset_r,
                                                  c.offset_g, c.offset_b, c.power_r, c.power_g, c.power_b, c.sat});
}

/// The white-balance gains and then the input matrix, as one stage.
Matrix33Param inputMatrixOf(const PlexaControlColorConv& control)
{
    const bool hasMatrix = isSet(control.ict_matrix33_enable);
    const Matrix3x3 matrix = hasMatrix ? std::to_array(control.ict_matrix33) : kIdentityMatrix;
    // Gains without a matrix still need the stage: they are then applied to the identity, so
    // either switch turns it on.
    if (isSet(control.wb_gain_enable))
        return {true, withInputGains(matrix, control.wb_gain_r, control.wb_gain_g, control.wb_gain_b)};
    return hasMatrix ? Matrix33Param{true, matrix} : Matrix33Param{};
}

/// Validation has seen to it that the process mode chooses one.
Matrix3x3 cameraMatrixOf(const PlexaParam& param)
{
    // value() throws on an empty optional, so no development block may be made from an unvalidated
    // configuration.
    return getGamutMatrix(param.process_mode, param.format, param.white_balance).value();
}

} // namespace

ColorConvDevelopmentParam makeDevelopColorParam(const PlexaParam& param, const ColorOptLut& colorOpt)
{
    auto block = makeColorConvHead<ColorConvDevelopmentParam>(param);
    colorOpt.attachColorOptLut(param.process_mode, block);
    // Matrix products do not commute: the camera matrix must stay on the left and the frame's
    // matrix on the right.
    block.matrix33 = {true, multiplyMatrix3x3(cameraMatrixOf(param), param.frame_matrix)};
    return block;
}

ColorConvAdjustmentParam makeDevelopColorConvParam(const PlexaParam& param, const ColorOptLut& colorOpt)
{
    ColorConvAdjustmentParam block = makeAdjustColorConvParam(param, false);
    colorOpt.attachColorOptLut(param.process_mode, block);
    Matrix3x3 matrix = cameraMatrixOf(param);
    // The block has one slot for the control's matrix (gains included), the camera matrix and the
    // frame matrix, so they are multiplied into one, in this order. Without a control matrix the
    // slot is still enabled for the other two.
    if (block.ict_matrix33.enable)
        matrix = multiplyMatrix3x3(block.ict_matrix33.coefficients, matrix);
    block.ict_matrix33 = {true, multiplyMatrix3x3(matrix, param.frame_matrix)};
    return block;
}

ColorConvAdjustmentParam makeAdjustColorConvParam(const PlexaParam& param, bool skipLog2Lin)
{
    const PlexaControlColorConv& control = *param.color_conv;
    auto block = makeColorConvHead<ColorConvAdjustmentParam>(param);
    block.yuv2rgb_matrix33 = std::to_array(control.yuv2rgb_matrix33);
    block.rgb2yuv_matrix33 = std::to_array(control.rgb2yuv_matrix33);
    // When Log2Linear runs first it already carries this table, and filling it in here as well
    // would apply it twice.
    if (!skipLog2Lin)
        block.log2lin_lut1d = LUT1D(control, log2lin_lut1d);
    block.input_luty = LUTY(control, input_luty);
    block.input_lut1d = LUT1D(control, input_lut1d);
    block.ict_matrix33 = inputMatrixOf(control);
    block.lin2log_lut1d = LUT1D(control, lin2log_lut1d);
    block.ict_lut3d = LUT3D(control, ict_lut3d);
    block.ict_lut1d = LUT1D(control, ict_lut1d);
    block.asccdl = ascCdlOf(control);
    block.oct_lut1d = LUT1D(control, oct_lut1d);
    block.oct_lut3d = LUT3D(control, oct_lut3d);
    block.hdr1_lut1d = LUT1D(control, hdr1_lut1d);
    block.hdr_luty = LUTY(control, hdr_luty);
    block.hdr2_lut1d = LUT1D(control, hdr2_lut1d);
    return block;
}

ColorConvAdjustmentParam makeLog2LinearParam(const PlexaParam& param)
{
    const PlexaControlColorConv& control = *param.color_conv;
    auto block = makeBlock<ColorConvAdjustmentParam>(param);
    setInputLevels(block, param);
    // A float format ignores levels, so out_black and out_white keep their defaults.
    block.output_format = VideoFormat::RgbF32;
    block.yuv2rgb_matrix33 = std::to_array(control.yuv2rgb_matrix33);
    block.log2lin_lut1d = LUT1D(control, log2lin_lut1d);
    return block;
}

ColorConvAdjustmentParam makeFormatConvParam(const PlexaParam& param)
{
    auto block = makeFormatConvHead<ColorConvAdjustmentParam>(param);
    block.rgb2yuv_matrix33 = std::to_array(param.color_conv->rgb2yuv_matrix33);
    return block;
}

ColorConvDevelopmentParam makeDevelopFormatConvParam(const PlexaParam& param)
{
    return makeFormatConvHead<ColorConvDevelopmentParam>(param);
}

int wordRefusalOfUnheldLevels(const PlexaParam& param, int result, ErrorText& error)
{
    const struct {
        const char* side;
        Levels levels;
    } sides[] = {{"input", param.inputLevels()}, {"output", param.outputLevels()}};
    for (const auto& [side, levels] : sides) {
        if (std::max(levels.black, levels.white) <= UINT16_MAX)
            continue;
        // The stand-in is refused alike by every integer format, and so is a pair that 16 bits cannot hold: its white
        // lies at or below its black, or above 65535.
        ErrorText standIn, given;
        checkLevels(side, VideoFormat::RgbU16, kUnheldLevels.black, kUnheldLevels.white, standIn);
        const std::string_view text = error.c_str();
        const std::string refusal = std::string(": ") + standIn.c_str();
        if (!text.ends_with(refusal))
            continue;
        // For an input white of 70000 the block held black 1 and white 0; this check words the
        // refusal with 70000 instead.
        checkLevels(side, VideoFormat::RgbU16, levels.black, levels.white, given);
        // The text is a view into the error that fail() is about to rewrite, so the module's name
        // must be a copy.
        const std::string module(text.substr(0, text.size() - refusal.size()));
        return error.fail(result, "%s: %s", module.c_str(), given.c_str());
    }
    return result;
}

} // namespace talvo_plexa
