#include "control/validation.h"

#include "colorconv/color_conv_checks.h"
#include "control/chain_rules.h"
#include "control/resize_patterns.h"
#include "control/resolution.h"
#include "control/result.h"
#include "control/scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace talvo_plexa {
namespace {

constexpr int kRefused = RESULT_INVALID_PARAMETER;

/// A picture header holds the width and half the height in 16 bits each.
constexpr Size kLargestStoredSize{UINT16_MAX, 2 * UINT16_MAX};

/// Plane sizes have 32 bits, in the public structures and between the stages.
bool fitsPlane(VideoFormat format, uint32_t width, uint64_t rows)
{
    return getPlaneBytes(format, width, rows, 0) <= UINT32_MAX;
}

bool isUsableSize(VideoFormat format, Size size)
{
    return !size.empty() && fitsPlane(format, size.width, size.height);
}

int validateDevelopedOutput(const PlexaParam& param, ErrorText& error)
{
    TALVO_PLEXA_CHECK(validateMatrixChoice(param.process_mode, param.format, error));
    TALVO_PLEXA_CHECK(validateDebayerQuality(param.debayer_quality, param.output_resolution, param.format, error));
    return validateWhiteBalanceMode(param.white_balance.mode, param.format, error);
}

int validateDecoderOutput(const PlexaParam& param, ErrorText& error)
{
    if (param.output_resolution != OUTPUT_REZ_FULL)
        return error.fail(kRefused, "output_resolution %s not available for decoder output",
                          getResolutionName(param.output_resolution));
    if (param.color_conv)
        return error.fail(kRefused, "ColorConv option not available for decoder output");
    if (param.has_resizer)
        return error.fail(kRefused, "Resizer option not available for decoder output");
    if (param.output_format != OUTPUT_FORMAT_RGB_U16_PLANAR)
        return error.fail(kRefused, "Packed format not available for decoder output");
    if (param.output_buffer_type == BUFFER_TYPE_GPU_IMAGE)
        return error.fail(kRefused, "BUFFER_TYPE_GPU_IMAGE not available for decoder output");
    if (param.output_origin != ORIGIN_TOP_LEFT)
        return error.fail(kRefused, "Only ORIGIN_TOP_LEFT available for decoder output");
    return RESULT_OK;
}

int validateScaling(const PlexaParam& param, ErrorText& error)
{
    const ScalingBlock& scaling = param.scaling;
    if (scaling.desqueezeIndex > kMaxDesqueezeIndex)
        return error.fail(kRefused, "Invalid desqueeze_index %u", scaling.desqueezeIndex);
    if (!isUsableSize(param.outputVideoFormat(), scaling.output))
        return error.fail(kRefused, "Invalid output width %d, output height %d", scaling.output.width,
                          scaling.output.height);
    return RESULT_OK;
}

int validateBufferType(const PlexaParam& param, uint32_t type, const char* end, ErrorText& error)
{
    if (type > BUFFER_TYPE_GPU_IMAGE)
        return error.fail(kRefused, "Invalid %s_buffer_type %u", end, type);
    if (param.device && type != BUFFER_TYPE_HOST && !(param.opencl_device && param.opencl_context))
        return error.fail(kRefused, "OpenCL device and context must be specified for CL buffer/image %s", end);
    return RESULT_OK;
}

int validateBuffers(const PlexaParam& param, ErrorText& error)
{
    TALVO_PLEXA_CHECK(validateBufferType(param, param.input_buffer_type, "input", error));
    TALVO_PLEXA_CHECK(validateBufferType(param, param.output_buffer_type, "output", error));
    if (param.device && param.opencl_context && !param.opencl_device)
        return error.fail(kRefused, "OpenCL device must be specified when context is specified");
    return RESULT_OK;
}

/// A stripe of the source must fit, both as it arrives and as the floats that it becomes.
int validateStripeHeight(const PlexaParam& param, ErrorText& error)
{
    const uint64_t lines = getLinesPerUnit(param);
    const uint32_t width = param.is_development ? param.format.getWidth() : param.input_size.width;
    if (fitsPlane(VideoFormat::RgbF32, width, lines) &&
        (param.is_development || fitsPlane(param.inputVideoFormat(), width, lines)))
        return RESULT_OK;
    return error.fail(kRefused, "Stripes of %llu lines are too large for width %u",
                      static_cast<unsigned long long>(lines), width);
}

/// A length in pixels as a person reads it: three significant digits, in plain decimals. A length that covers no
/// whole pixel is never rounded to a whole number, as 1.998 would be to 2: it gets the digits that show its fraction.
std::array<char, 40> formatPixels(double pixels, bool coversNoPixel)
{
    constexpr int kSignificantDigits = 3, kMostDecimals = 12;
    const int magnitude = pixels > 0 ? static_cast<int>(std::floor(std::log10(pixels))) : 0;
    std::array<char, 40> text{};
    for (int decimals = std::clamp(kSignificantDigits - 1 - magnitude, 0, kMostDecimals);; ++decimals) {
        std::snprintf(text.data(), text.size(), "%.*f", decimals, pixels);
        const double shown = std::strtod(text.data(), nullptr);
        if (!coversNoPixel || shown != std::round(shown) || pixels == std::round(pixels) || decimals == kMostDecimals)
            break;
    }
    // Trailing zeros say nothing.
    if (char* point = std::strchr(text.data(), '.')) {
        char* end = point + std::strlen(point);
        while (end[-1] == '0')
            *--end = '\0';
        if (end[-1] == '.')
            end[-1] = '\0';
    }
    return text;
}

} // namespace

int validateDevelopParam(const PlexaParam& param, ErrorText& error)
{
    TALVO_PLEXA_CHECK(param.process_mode.isDecoderOutput() ? validateDecoderOutput(param, error)
                                                           : validateDevelopedOutput(param, error));
    // The free resolution is available to any value, but one that is no type has nothing to resize.
    if (!isResolutionAvailable(param.format, param.output_resolution, param.has_resizer) ||
        param.format.getFamily() == CameraFamily::Unknown)
        return refuseResolution(param.output_resolution, param.format, error);
    TALVO_PLEXA_CHECK(validateImageSize(param.format, error));
    TALVO_PLEXA_CHECK(validateScaling(param, error));
    TALVO_PLEXA_CHECK(validateBuffers(param, error));
    if (param.color_conv && isSet(param.color_conv->log2lin_lut1d_enable))
        return error.fail(kRefused, "log2linear not available for RAW/Z-ELT input");
    if (!param.color_conv && param.scaling.hasMarker())
        return error.fail(kRefused, "Marker not available for public format");
    TALVO_PLEXA_CHECK(validateWlWeight(param.white_balance, error));
    TALVO_PLEXA_CHECK(validateLevels(param, error));
    return validateStripeHeight(param, error);
}

int validateAdjustParam(const PlexaParam& param, ErrorText& error)
{
    if (param.input_buffer_type == BUFFER_TYPE_GPU_IMAGE)
        return error.fail(kRefused, "BUFFER_TYPE_GPU_IMAGE as input_buffer_type not supported");
    if (getFringeLevel(param.output_resolution))
        return error.fail(kRefused, "resolution with fringe not supported");
    if (!needsFreeResizer(param) && param.input_resolution != param.output_resolution &&
        !getAdjustResizeMode(param.input_resolution, param.output_resolution))
        return refuseResize(param, error);
    if (!param.color_conv)
        return error.fail(kRefused, "PlexaControlColorConv is NULL");
    if (!isUsableSize(param.inputVideoFormat(), param.input_size))
        return error.fail(kRefused, "Invalid input width %d, input height %d", param.input_size.width,
                          param.input_size.height);
    TALVO_PLEXA_CHECK(validateScaling(param, error));
    TALVO_PLEXA_CHECK(validateBuffers(param, error));
    TALVO_PLEXA_CHECK(validateLevels(param, error));
    return validateStripeHeight(param, error);
}

int validatePictureCoverage(const PlexaParam& param, ErrorText& error)
{
    const ScalingBlock& scaling = param.scaling;
    const bool noColumn = scaling.placement.width <= 0, noRow = scaling.placement.height <= 0;
    if (!noColumn && !noRow)
        return RESULT_OK;
    const Size picture = param.is_development ? param.format.getActiveSize() : param.input_size;
    const FloatRect fitted = computeResizeRects(wholeRect(picture), scaling).dest;
    return error.fail(kRefused,
                      "Picture %u x %u fitted into output %u x %u would be %s x %s pixels, and cover no whole pixel",
                      picture.width, picture.height, scaling.output.width, scaling.output.height,
                      formatPixels(fitted.width, noColumn).data(), formatPixels(fitted.height, noRow).data());
}

int validateMatrixChoice(ProcessMode mode, const BitstreamFormat& format, ErrorText& error)
{
    if (!mode.usesPresetMatrix() && !mode.usesInterpolatedMatrix() && !mode.usesIdentityMatrix())
        return error.fail(kRefused, "process_mode %d not available", static_cast<int>(mode.value()));
    if (mode.usesPresetMatrix() && format.isNewerFamily())
        return error.fail(kRefused, "Nativa not available for %s", format.getTypeName());
    return RESULT_OK;
}

int validateDebayerQuality(uint32_t quality, uint32_t resolution, const BitstreamFormat& format, ErrorText& error)
{
    if (quality != DEBAYER_HIGH_QUALITY || isHighQualityDebayerAvailable(resolution, format))
        return RESULT_OK;
    return error.fail(kRefused, "DEBAYER_HIGH_QUALITY not available for resolution %s", getResolutionName(resolution));
}

int validateWhiteBalanceMode(uint32_t mode, const BitstreamFormat& format, ErrorText& error)
{
    if (format.isWhiteBalanceModeAvailable(mode))
        return RESULT_OK;
    return error.fail(kRefused, "%s not available for %s", getWhiteBalanceModeName(mode), format.getTypeName());
}

int validateWlWeight(const WhiteBalanceSetting& setting, ErrorText& error)
{
    return setting.hasValidWlWeight() ? RESULT_OK : error.fail(kRefused, "WL mode parameter is not acceptable");
}

int validateImageSize(const BitstreamFormat& format, ErrorText& error)
{
    const Size stored = format.getRawSize();
    const Size active = format.getActiveSize();
    if (!format.isYT41() || (!active.empty() && stored.covers(active) && kLargestStoredSize.covers(stored)))
        return RESULT_OK;
    return error.fail(kRefused, "Invalid image size %u x %u with active size %u x %u for %s", stored.width,
                      stored.height, active.width, active.height, format.getTypeName());
}

int validateLevels(const PlexaParam& param, ErrorText& error)
{
    // Every demosaic divides by the range, and the colour optimisation needs it to rise. These come first, at any size
    // of decode: whichever stage would read the decoder's codes, the control judges them itself.
    const Levels input = param.inputLevels(), output = param.outputLevels();
    if (param.is_development &&
        (input.white == input.black || (input.white < input.black && param.format.isLegacyFamily())))
        return validateDecodedCodeLevels(param, error);

    // AYUV's samples are read as 10-bit codes, and its levels are given on that scale, though the colour stage sees a
    // format of 16 bits and would take any level up to 65535. The colour stage refuses a white above 1023 for v210 and
    // R10K itself, and ARGB's levels may lie anywhere on its video scale.
    if (!param.is_development && param.inputVideoFormat() == VideoFormat::Ayuv16 &&
        std::max(input.black, input.white) > kLargest10BitCode)
        return error.fail(kRefused, "Invalid input black %u, input white %u for 10-bit input", input.black,
                          input.white);
    // These reach the colour stage widened to 16 bits, where it can no longer see that they were too large.
    if (param.outputVideoFormat() == VideoFormat::V210 && std::max(output.black, output.white) > kLargest10BitCode)
        return error.fail(kRefused, "Invalid output black %u, output white %u for v210 output", output.black,
                          output.white);
    // Every other level is the colour stage's to judge, whatever its size (see kUnheldLevels), or else that of
    // validateDecodedCodeLevels once the chain shows which stage reads the decoder's codes.
    return RESULT_OK;
}

int validateDecodedCodeLevels(const PlexaParam& param, ErrorText& error)
{
    const Levels input = param.inputLevels();
    return toResult(checkLevels("input", VideoFormat::RgbU16, input.black, input.white, error));
}

int refuseResolution(uint32_t resolution, const BitstreamFormat& format, ErrorText& error)
{
    return error.fail(kRefused, "output_resolution %s not available for bitstream_type %s",
                      getResolutionName(resolution), format.getTypeName());
}

int refuseResize(const PlexaParam& param, ErrorText& error)
{
    return error.fail(kRefused, "Resize from %s to %s not supported", getResolutionName(param.input_resolution),
                      getResolutionName(param.output_resolution));
}

} // namespace talvo_plexa
