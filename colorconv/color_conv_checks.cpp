/*
 * Judges a parameter block against the description of the source frame, and the two buffers of a
 * stripe against each other and the device. Small checks each return a status and leave their
 * message in the shared `ErrorText`; `checkParam` and `checkBuffers` chain them. The order
 * matters: a group size or table size is tested before it serves as a divisor or in a scale.
 * `StageChecker` receives the colour stages from `forEachStage` and judges the caller's own tables
 * and CDL values.
 */
#include "colorconv/color_conv_checks.h"

#include "colorconv/color_conv.h"
#include "colorconv/color_format.h"
#include "colorconv/color_stages.h"
#include "kernels/common_cl_cpp.h"
#include "pipeline/aligned_buffer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace talvo_plexa {
namespace {

using enum ModuleStatus;
using enum VideoFormat;

bool isOneOf(VideoFormat format, std::initializer_list<VideoFormat> formats)
{
    return std::ranges::find(formats, format) != formats.end();
}

ModuleStatus refuseInputFormat(VideoFormat format, ErrorText& error)
{
    return error.fail(InvalidParameter, "Input format %d not available", toCode(format));
}

ModuleStatus refuseOutputFormat(VideoFormat format, ErrorText& error)
{
    return error.fail(InvalidParameter, "Output format %d not available", toCode(format));
}

// `multiple` must not be 0, as it is the divisor; 1 accepts any width. For a multiple of 6, 1920
// passes, while 1922 leaves 2 and is refused.
ModuleStatus checkWidth(uint32_t width, uint32_t multiple, ErrorText& error)
{
    if (width % multiple != 0)
        return error.fail(InvalidParameter, "width %d not multiple of %d", width, multiple);
    return Ok;
}

ModuleStatus checkInputDescriptor(const VideoBufferDesc& desc, ErrorText& error)
{
    // These are the eight inputs for which `CpuAdjustment` has jobs; the two lists have to change
    // together.
    if (!isOneOf(desc.format, {RgbF32, RgbU16, Yuv422U16, V210, Ayuv16, R10k, Argb16, Yuv422U16SemiPlanar}))
        return refuseInputFormat(desc.format, error);

    const PlaneDesc& first = desc.plane[0];
    if (first.width == 0 || first.height == 0 || first.size == 0)
        return error.fail(InvalidParameter, "Invalid src plane 0");

    for (uint32_t p = 1; p < getPlaneCount(desc.format); ++p) {
        const PlaneDesc& plane = desc.plane[p];
        if (plane.width != first.width || plane.height != first.height)
            return error.fail(InvalidParameter, "Invalid src palne %d width / height", p);
        // Units may differ in size between planes, so whole units are compared and not bytes: 8000
        // bytes in units of 2 match 16000 bytes in units of 4.
        if (plane.size / getUnitBytes(desc.format, p) != first.size / getUnitBytes(desc.format, 0))
            return error.fail(InvalidParameter, "Invalid src plane %d buffer size", p);
    }
    return Ok;
}

/// A lookup stays inside its table, whatever the pixel, only if the range gives a finite and positive scale.
template <class Lut>
ModuleStatus checkLutRange(const char* name, const Lut& lut, ErrorText& error)
{
    // The scale is (size - 1) / (in_max - in_min), so 33 entries over 0 to 1 give 32. Equal bounds
    // give infinity, swapped ones a negative scale, and NaN stays NaN; all are refused. The size
    // must be checked beforehand, since 0 would wrap in the subtraction.
    const float scale = getGridScale(lut);
    if (!(std::isfinite(scale) && scale > 0.0f))
        return error.fail(InvalidParameter, "Invalid %s input range %g to %g", name, lut.in_min, lut.in_max);
    return Ok;
}

ModuleStatus checkLut1d(const Lut1dParam& lut, ErrorText& error)
{
    if (lut.size < 2 || lut.size > LUT1D_MAX_SIZE)
        return error.fail(InvalidParameter, "Invalid lut1d size %d", lut.size);
    // Null green and blue tables are allowed, because `Lut1dParam::tables` puts the red one in
    // their place.
    if (!lut.table_r)
        return error.fail(InvalidParameter, "Invalid lut1d table[0]");
    return checkLutRange("lut1d", lut, error);
}

ModuleStatus checkLut3d(const Lut3dParam& lut, ErrorText& error)
{
    if (lut.size < 2 || lut.size > LUT3D_MAX_CUBE_SIZE)
        return error.fail(InvalidParameter, "Invalid lut3d cube size %d", lut.size);
    if (!lut.table)
        return error.fail(InvalidParameter, "Invalid lut3d table");
    if (!isAligned(lut.table, kVectorBytes))
        return error.fail(InvalidParameter, "lut3d table must be 16 byte aligned");
    return checkLutRange("lut3d", lut, error);
}

/// The comparisons are written so that NaN fails them.
ModuleStatus checkAscCdl(const AscCdlParam& cdl, ErrorText& error)
{
    if (cdl.asccdl_norm == 0.0f)
        return error.fail(InvalidParameter, "asccdl normalization value cannot be 0");
    // NaN compares unequal to 0, so it passes the test above and needs its own.
    if (std::isnan(cdl.asccdl_norm))
        return error.fail(InvalidParameter, "asccdl normalization value cannot be NaN");

    for (int c = 0; c < 3; ++c) {
        const float slope = cdl.slopes()[c], power = cdl.powers()[c];
        if (!(slope >= 0.0f))
            return error.fail(InvalidParameter, "slope value %f for component %d must be equal to or greater than 0.0",
                              slope, c);
        if (!(power > 0.0f))
            return error.fail(InvalidParameter, "power value %f for component %d must be greater than 0.0", power, c);
        if (std::isnan(cdl.offsets()[c]))
            return error.fail(InvalidParameter, "offset value for component %d cannot be NaN", c);
    }
    if (!(cdl.sat >= 0.0f))
        return error.fail(InvalidParameter, "saturation value %f must be equal to or greater than 0.0", cdl.sat);
    return Ok;
}

/// Checks the enabled stages up to the first that fails.
struct StageChecker {
    ErrorText& error;
    ModuleStatus status = Ok;

    /// The library's own tables, which an attribute query does not even build.
    void colorOpt(const Lut1dParam&, const Lut3dParam&) {}
    void matrix(const Matrix33Param&) {}
    void lut1d(const Lut1dParam& stage) { check(checkLut1d, stage); }
    void lutY(const Lut1dParam& stage) { check(checkLut1d, stage); }
    void lut3d(const Lut3dParam& stage) { check(checkLut3d, stage); }
    void ascCdl(const AscCdlParam& stage) { check(checkAscCdl, stage); }

    template <class Check, class Stage>
    void check(Check checkStage, const Stage& stage)
    {
        // `forEachStage` cannot stop early, so the stages after a failure still arrive here;
        // without the status test a later one would replace the first result. A disabled stage is
        // not examined and may hold a null table or a size of 0.
        if (stage.enable && status == Ok)
            status = checkStage(stage, error);
    }
};

ModuleStatus checkAdjustmentParam(const ColorConvParamBase& block, ErrorText& error)
{
    const VideoFormat output = block.output_format;
    // These are the ten outputs in the job table of `CpuAdjustment`; `RgbU16Packed` and
    // `RgbaU16Packed` are for development alone.
    if (!isOneOf(output, {RgbF32, RgbF16, RgbU16, Rgba8, Bgra8, BgraF32, Yuv444U16, Yuv422U16, R210, V210}))
        return refuseOutputFormat(output, error);

    StageChecker checker{error};
    forEachStage(ColorConvKind::Adjustment, block, checker);
    return checker.status;
}

ModuleStatus checkDevelopmentFormats(VideoFormat input, VideoFormat output, ErrorText& error)
{
    if (!isOneOf(input, {RgbF32, RgbU16}))
        return refuseInputFormat(input, error);
    if (!isOneOf(output, {RgbF32, RgbU16, RgbU16Packed, RgbaU16Packed}))
        return refuseOutputFormat(output, error);
    return Ok;
}

/// What the width must be a multiple of for the input to be read soundly.
uint32_t getInputWidthMultiple(const CommonParam& common, const ColorConvParamBase& block)
{
    const VideoFormat input = common.srcDesc.format;
    if (common.dstBufferType == BufferType::ClBuffer) {
        // A device's groups may straddle rows only where a pixel's place in its row does not matter.
        const bool grouped = !ColorConvParamBase::uses_aos_processing_cl(block.disable_aos, input, block.output_format);
        // `RgbU16` to `Rgba8` goes pixel by pixel unless `disable_aos` is set, so a width of 1921
        // passes here even with `flip_h`. With `disable_aos` and `flip_h` it must be a multiple of
        // `CL_VECTOR4`. A `V210` input is always grouped, so it needs that multiple even without
        // flips.
        if (grouped && (block.flip_v || block.flip_h || block.black_lines != 0 || input == V210))
            return CL_VECTOR4;
        // Nor do they skip the sample that pads an odd row.
        if (input == Yuv422U16)
            return 2;
    }
    // An odd semi-planar row has no room for the V of its last pixel.
    return input == Yuv422U16SemiPlanar ? 2 : 1;
}

// Counts the pixels that a plane's data holds, whatever the packing: with 6 pixels in a unit of 16
// bytes, 160 bytes make 10 units and 60 pixels. The product is formed in 64 bits, as it can exceed
// the 32 bits of the byte size.
uint64_t getDataPixels(const IVideoBuffer& buffer, uint32_t plane)
{
    const VideoFormat format = buffer.getFormat();
    return uint64_t{buffer.getDataSize(plane) / getUnitBytes(format, plane)} * getFormatPixelsPerGroup(format);
}

ModuleStatus checkSourcePlane(const IVideoBuffer& src, uint32_t p, ErrorText& error)
{
    const uint32_t size = src.getDataSize(p);
    const auto refuseSize = [&] { return error.fail(InvalidState, "Invalid src data size %d at plane %d", size, p); };
    if (p >= getPlaneCount(src.getFormat()))
        return size == 0 ? Ok : refuseSize();

    if (!src.getPlaneAddress(p))
        return error.fail(InvalidState, "Invalid src data");
    if (src.getBufferType() == BufferType::Host && !isAligned(src.getPlaneAddress(p), kVectorBytes))
        return error.fail(InvalidState, "src buffer not %d byte aligned", kVectorBytes);
    if (size == 0)
        return refuseSize();
    // The division in `getDataPixels` would drop a partial unit, and planes of unequal size could
    // then count as equal.
    if (const uint32_t unitBytes = getUnitBytes(src.getFormat(), p); size % unitBytes != 0)
        return error.fail(InvalidState, "src data size %d not multiple of %d", size, unitBytes);
    return Ok;
}

ModuleStatus checkDestinationPlane(const IVideoBuffer& dst, uint32_t p, ErrorText& error)
{
    const VideoFormat format = dst.getFormat();
    // Unlike a source, a destination is not examined in planes that its format lacks, nor is its
    // data size judged.
    if (p >= getPlaneCount(format))
        return Ok;
    if (!dst.getPlaneAddress(p))
        return error.fail(InvalidState, "Invalid dst data");

    const uint32_t alignment = isOneOf(format, {R210, V210}) ? getUnitBytes(format, 0) : kVectorBytes;
    if (dst.getBufferType() == BufferType::Host && !isAligned(dst.getPlaneAddress(p), alignment))
        return error.fail(InvalidState, "dst buffer not %d byte aligned", alignment);
    return Ok;
}

} // namespace

// For an integer format, a white above black and within the maximum puts black in range too, so
// black needs no test of its own. For `R210`, whose maximum is 1023, the levels 64 and 940 pass,
// while a white of 1024 is refused.
ModuleStatus checkLevels(const char* side, VideoFormat format, uint32_t black, uint32_t white, ErrorText& error)
{
    if (!isIntegerFormat(format))
        return Ok;
    if (white <= black)
        return error.fail(InvalidParameter, "%s white %u must be greater than %s black %u", side, white, side, black);
    if (white > getFormatMaxValue(format))
        return error.fail(InvalidParameter, "Invalid %s white %u for %s format", side, white, side);
    return Ok;
}

CodeLevels toCodeLevels(VideoFormat format, uint32_t black, uint32_t white)
{
    if (!isIntegerFormat(format))
        return {};
    // Clamps instead of wrapping: a plain cast would turn 65536 into 0, while this gives 65535.
    // The lambda hides the `toCode` that takes a format.
    const auto toCode = [](uint32_t level) { return static_cast<uint16_t>(std::min<uint32_t>(level, UINT16_MAX)); };
    return {toCode(black), toCode(white)};
}

bool refusesForBlackLines(const ColorConvParamBase& block, uint32_t width, uint32_t height)
{
    const uint32_t group = getFormatPixelsPerGroup(block.output_format);
    // A height of 1080 has room for 540 lines at each end, which leaves no picture; 541 is
    // refused. An odd height rounds down, so 1081 allows 540 too. For a destination as high as the
    // frame, this limit keeps the subtraction in `getValidRowEnd` from wrapping. The test for 0
    // guards the remainder.
    return group != 0 && width % group == 0 && block.black_lines > height / 2;
}

ModuleStatus checkParam(ColorConvKind kind, const CommonParam* common, const ColorConvParamBase* block,
                        ErrorText& error)
{
    if (!common)
        return error.fail(InvalidParameter, "Invalid common parameter");
    if (!block)
        return error.fail(InvalidParameter, "Invalid module parameter");
    if (common->dstBufferType == BufferType::Host && block->num_threads == 0)
        return error.fail(InvalidParameter, "Invalid number of threads %d", block->num_threads);
    if (common->dstBufferType == BufferType::ClBuffer && !common->clResource)
        return error.fail(ClError, "CL resource not specified");
    TALVO_PLEXA_TRY(checkInputDescriptor(common->srcDesc, error));

    const VideoFormat input = common->srcDesc.format, output = block->output_format;
    const PlaneDesc& frame = common->srcDesc.plane[0];
    // Has to come before the width check, which divides by this group size.
    if (getFormatPixelsPerGroup(output) == 0)
        return refuseOutputFormat(output, error);
    TALVO_PLEXA_TRY(checkWidth(frame.width, getFormatPixelsPerGroup(output), error));
    // Needs the width check before it, since the function answers false for a width that does not
    // fit the output.
    if (refusesForBlackLines(*block, frame.width, frame.height))
        return error.fail(InvalidParameter, "too many black lines %d specified for image height %d", block->black_lines,
                          frame.height);
    TALVO_PLEXA_TRY(checkLevels("input", input, block->in_black, block->in_white, error));
    TALVO_PLEXA_TRY(checkLevels("output", output, block->out_black, block->out_white, error));
    // Of the inputs that the descriptor check admits, this leaves `RgbF32`, `RgbU16` and
    // `Yuv422U16` for `flip_h`.
    if (block->flip_h && isOneOf(input, {V210, Ayuv16, R10k, Argb16, Yuv422U16SemiPlanar}))
        return error.fail(InvalidParameter, "Input format %d doesn't support flip_h", toCode(input));

    TALVO_PLEXA_TRY(kind == ColorConvKind::Adjustment ? checkAdjustmentParam(*block, error)
                                                      : checkDevelopmentFormats(input, output, error));
    // The width has to suit the input as well as the output: 1921 may fit the output's groups and
    // still fail here for a `Yuv422U16SemiPlanar` input, whose multiple is 2.
    return checkWidth(frame.width, getInputWidthMultiple(*common, *block), error);
}

ModuleStatus checkBuffers(const IVideoBuffer& src, const IVideoBuffer& dst, BufferType device, ErrorText& error)
{
    VideoBufferDesc srcDesc;
    src.getDescriptor(&srcDesc);
    TALVO_PLEXA_TRY(checkInputDescriptor(srcDesc, error));
    // Compares enumerators by value, so it relies on the declared order of the formats, with the
    // accepted ones between `RgbF32` and `Argb16`.
    if (dst.getFormat() < RgbF32 || dst.getFormat() > Argb16)
        return error.fail(InvalidState, "Invalid dst format()");
    if (src.getBufferType() != dst.getBufferType())
        return error.fail(InvalidState, "Invalid memory object");

    // Runs to `kMaxPlanes` and not just over the format's planes, since a source plane that the
    // format lacks has to be empty.
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        TALVO_PLEXA_TRY(checkSourcePlane(src, p, error));
        TALVO_PLEXA_TRY(checkDestinationPlane(dst, p, error));
    }
    for (uint32_t p = 1; p < getPlaneCount(src.getFormat()); ++p) {
        if (getDataPixels(src, p) != getDataPixels(src, 0))
            return error.fail(InvalidState, "Invalid src data size");
    }
    // The two sides have the same type by now, so testing the source settles the destination too.
    if (src.getBufferType() != device)
        return error.fail(InvalidParameter, "Invalid memory object");
    return Ok;
}

} // namespace talvo_plexa
