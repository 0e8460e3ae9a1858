#include "tests/fuzz/control_twin.h"

#include "control/one_of.h"

#include <regex>

namespace talvo_plexa::test {
namespace {

double span(const PlexaControlColorConv& c)
{
    return static_cast<double>(c.in_white) - static_cast<double>(c.in_black);
}

/// The stages ahead of the colour conversion keep the input levels of initialize, in 16-bit codes on one device and in
/// floats on the other; levels that a change narrowed magnify that difference.
double beforeColor(const std::optional<PlexaControlColorConv>& initial,
                   const std::optional<PlexaControlColorConv>& color)
{
    const double narrowed = color && initial ? span(*initial) / span(*color) : 1;
    return 1.0 / 65535 * std::max(narrowed, 1.0);
}

/// With a bicubic's overshoot, and the float arithmetic of the stages.
double overall(double before, double colorGain, double arithmetic = 4e-6)
{
    return (1.5 * before + arithmetic) * colorGain;
}

/// The largest magnitude of the values that the reader of `c`'s input makes of samples in `input`: luma and RGB about
/// the black, chroma about its neutral code, each over the span at most (chroma's range is no narrower), and through
/// the matrix from YCbCr. A log-to-linear table then replaces them with its own values, which the smooth ones keep
/// within 1.2; the rough ones leave the gain unbounded.
double readMagnitude(const PlexaControlColorConv& c, const SampleRange& input)
{
    const auto about = [&](double centre) {
        return std::max(std::fabs(input.low - centre), std::fabs(input.high - centre));
    };
    if (c.log2lin_lut1d_enable)
        return 1.2;
    const uint32_t format = c.input_format;
    const bool yCbCr = isOneOf(format, COLOR_FORMAT_YUV422_U16, COLOR_FORMAT_YUV422_U16_SEMIPLANAR, COLOR_FORMAT_V210,
                               COLOR_FORMAT_AYUV_U16);
    if (!yCbCr && !isOneOf(format, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_R10K, COLOR_FORMAT_ARGB_U16))
        return about(0);
    const double levels = span(c);
    if (!(levels > 0))
        return INFINITY;
    const double luma = about(c.in_black) / levels;
    if (!yCbCr)
        return luma;
    // The white tells 8-, 10- and 16-bit codes apart; AYUV holds 10-bit codes whatever its levels.
    const double neutral = format == COLOR_FORMAT_AYUV_U16 ? 512
                           : c.in_white <= 255             ? 128
                           : c.in_white <= 1023            ? 512
                                                           : 32768;
    double rows = 0;
    for (int row = 0; row < 3; ++row) {
        const float* m = c.yuv2rgb_matrix33 + 3 * row;
        rows = std::max(rows, double{std::fabs(m[0])} + std::fabs(m[1]) + std::fabs(m[2]));
    }
    return rows * std::max(luma, about(neutral) / levels);
}

/// The float arithmetic of an adjustment's stages, 4e-6 of white for values of up to about 4 (as the readers make of
/// samples about the levels), rounds in proportion to the values beyond. A resize sums 16 products of what it reads,
/// with weights whose magnitudes add up to 1.5625 (the cubic's 1.25 in each direction), in about 8 roundings of that
/// magnitude on each engine.
double adjustmentArithmetic(double magnitude)
{
    return 4e-6 * std::max(magnitude / 4, 1.0) + 16 * 0x1p-24 * 1.5625 * magnitude;
}

/// The codes of the output's black-to-white. 4:2:2 chroma is filtered from codes rounded at the output's levels, and
/// the filter's taps, whose magnitudes add up to 1.45, magnify what they part by; luma is copied. The 10-bit codes
/// are reduced from 16-bit ones, which were rounded already, by up to a 64th of a code.
Allowance inOutputCodes(double tolerance, const std::optional<PlexaControlColorConv>& color, double otherwise)
{
    constexpr double kChromaTaps = 23768.0 / 16384;
    if (!color)
        return {tolerance, otherwise};
    const double codes = static_cast<double>(color->out_white) - color->out_black;
    const uint32_t format = color->output_format;
    const double rounding = isOneOf(format, COLOR_FORMAT_V210, COLOR_FORMAT_R210) ? 1 + 1.0 / 64 : 1;
    const bool filtered = isOneOf(format, COLOR_FORMAT_YUV422_U16, COLOR_FORMAT_V210);
    return {tolerance, codes, rounding, filtered ? kChromaTaps : 0};
}

/// How much the camera matrix magnifies a difference in what the demosaic made: the largest sum of a row's magnitudes,
/// times that of the frame's own matrix, whose terms the encoder puts up to 0.2 off the identity. A colour
/// optimisation, or a white balance that no control says, may magnify by 4.
double matrixGain(const DevelopSettled& settled)
{
    constexpr double kFrameMatrix = 1.2, kUnknown = 4;
    const PlexaControlEx3& c = settled.request.control;
    const auto group = BITSTREAM_GROUP{c.bitstream_group};
    ColorOptLut3dInfo cube{};
    if (settled.replays(DevelopSettled::kBalance) ||
        getTalvoPlexaColorOptLut3dEx(COLOR_DATA_GUARD, c.process_mode, group, &cube) == RESULT_OK)
        return kUnknown * kFrameMatrix;
    float m[9];
    // Else the camera's own colours.
    if (getTalvoPlexaGamutMatrixEx(COLOR_DATA_GUARD, c.process_mode, group, WHITE_BALANCE_MODE{c.white_balance_mode},
                                   c.kelvin, c.kelvin, c.wl_kelvin, c.wl_weight, 0, 0, nullptr, m) != RESULT_OK)
        return kFrameMatrix;
    double rows = 0;
    for (int row = 0; row < 3; ++row)
        rows = std::max(rows, double{std::fabs(m[3 * row])} + std::fabs(m[3 * row + 1]) + std::fabs(m[3 * row + 2]));
    return rows * kFrameMatrix;
}

} // namespace

Allowance tolerance(const DevelopRequest& initial, const std::optional<PlexaControlColorConv>& color, double colorGain,
                    const SetterGains& setters, const DevelopSettled& settled)
{
    // As the tests of the interface allow a development, in floats of which 1 is white.
    const PlexaControlEx3& control = initial.control;
    double demosaic = control.debayer_quality == DEBAYER_HIGH_QUALITY ? 2.5e-4 : 1e-4;
    demosaic *= setters.decoder * (1 + setters.sharpness) * matrixGain(settled);
    constexpr double kWhite = 6023 - 512;
    if (color) {
        const double narrowest = std::min(span(*color), initial.color ? span(*initial.color) : kWhite);
        demosaic *= narrowest > 0 ? std::max(kWhite / narrowest, 1.0) : INFINITY;
    }
    return inOutputCodes(overall(beforeColor(initial.color, color) + demosaic, colorGain), color, kWhite);
}

Allowance tolerance(const AdjustRequest& initial, const std::optional<PlexaControlColorConv>& color, double colorGain,
                    const SampleRange& input)
{
    // The stages ahead of the colour conversion read with the levels of initialize, the colour conversion with those in
    // force.
    double magnitude = 0;
    for (const auto& c : {initial.color, color})
        magnitude = c ? std::max(magnitude, readMagnitude(*c, input)) : magnitude;
    return inOutputCodes(overall(beforeColor(initial.color, color), colorGain, adjustmentArithmetic(magnitude)), color,
                         1);
}

bool demosaicsSimply(const DevelopRequest& request)
{
    const uint32_t mode = request.control.process_mode;
    return (mode & 0xFFFF) != PROCESS_MODE_DECODER_OUTPUT_SHORT && (mode >> 16 & 7) >= 2;
}

uint64_t affordableOnCpu(const DevelopRequest&)
{
    return kLarge.pixels;
}

/// The fixed-ratio resizers are quick enough on the CPU to be compared from 4K rasters.
uint64_t affordableOnCpu(const AdjustRequest& request)
{
    const bool fixedRatio = (request.control.process_mode & PROCESS_MODE_FIXED_RATIO_RESIZER) && !request.resizer;
    return fixedRatio ? kLargeOnDevice.pixels : kLarge.pixels;
}

bool isDeviceWidthRefusal(const std::string& device)
{
    // Each of the colour modules of a chain refuses so under its own name.
    static const std::regex kRefusal("-5 (ColorConv|Log2Linear|FormatConv): width ([0-9]+) not multiple of [24]");
    std::smatch match;
    return std::regex_match(device, match, kRefusal) && std::stoul(match[2]) % 4 != 0;
}

bool isDeviceStripeRefusal(const std::string& device)
{
    static const std::regex kRefusal("-5 Stripes of [0-9]+ lines are too large for width [0-9]+");
    return std::regex_match(device, kRefusal);
}

bool isPlacementRefusal(const std::string& device)
{
    static const std::regex kRefusal("-5 (Invalid (input|output)_buffer_type [0-9]+|OpenCL device and context must be "
                                     "specified for CL buffer/image (input|output))");
    return std::regex_match(device, kRefusal);
}

} // namespace talvo_plexa::test
