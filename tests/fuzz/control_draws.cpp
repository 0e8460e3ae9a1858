#include "tests/fuzz/control_draws.h"

#include "control/one_of.h"
#include "control/resolution.h"
#include "tests/encoder/encoder.h"
#include "tests/fuzz/require.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace talvo_plexa::test {
namespace {

constexpr uint32_t kCurveSize = 65536, kLargestCube = 66;

/// A table that ends where its allocation does, and holds a few values that are no numbers.
float* roughTable(size_t floats)
{
    static AlignedBuffer<float> values = [] {
        AlignedBuffer<float> buffer;
        require(buffer.allocate(4 * kLargestCube * kLargestCube * kLargestCube), "no table", "");
        for (uint32_t i = 0; i < buffer.size(); ++i)
            buffer[i] = i % 1021 == 0 ? std::numeric_limits<float>::infinity() : float(3 * Picture::noise(0, 0, i) - 1);
        return buffer;
    }();
    return values.data() + values.size() - std::min(floats, values.size());
}

/// The steepest slope of the smooth tables, over their entries spread from 0 to 1, and of the smooth cubes, as the
/// largest sum of one output's slopes over the three inputs.
constexpr double kSmoothSlope = 1.4, kCubeSlope = 1.5;

/// A gentle rising curve, or for a luminance table a gentle gain.
float* smoothCurve(bool gains)
{
    const auto make = [](double (*value)(double)) {
        AlignedBuffer<float> buffer;
        require(buffer.allocate(kCurveSize), "no table", "");
        for (uint32_t i = 0; i < kCurveSize; ++i)
            buffer[i] = static_cast<float>(value(i / double(kCurveSize - 1)));
        return buffer;
    };
    static AlignedBuffer<float> curve = make([](double t) { return -0.05 + 1.1 * t + 0.05 * std::sin(6 * t); });
    static AlignedBuffer<float> gain = make([](double t) { return 0.8 + 0.4 * t; });
    return gains ? gain.data() : curve.data();
}

/// A cube that mixes the channels a little, of exactly its size.
float* smoothCube(uint32_t size)
{
    static std::map<uint32_t, AlignedBuffer<float>> cubes;
    AlignedBuffer<float>& cube = cubes[size];
    if (cube.size() == 0) {
        require(cube.allocate(4 * size_t{size} * size * size), "no table", "");
        const double step = size > 1 ? 1.0 / (size - 1) : 0;
        for (uint32_t r = 0; r < size; ++r) {
            for (uint32_t g = 0; g < size; ++g) {
                for (uint32_t b = 0; b < size; ++b) {
                    const double x = r * step, y = g * step, z = b * step;
                    float* entry = &cube[4 * ((size_t{r} * size + g) * size + b)];
                    entry[0] = static_cast<float>(0.8 * x + 0.2 * y + 0.05 * std::sin(3 * z));
                    entry[1] = static_cast<float>(0.1 * x + 0.8 * y + 0.1 * z);
                    entry[2] = static_cast<float>(0.7 * z + 0.3 * x * y);
                    entry[3] = 0;
                }
            }
        }
    }
    return cube.data();
}

struct Levels {
    uint32_t black, white;
};

/// The largest level of a format: ARGB's levels are on a 16-bit scale, though its samples hold 10-bit codes.
uint32_t largestLevel(uint32_t format)
{
    return format == COLOR_FORMAT_ARGB_U16 ? 65535 : largestCode(format);
}

/// Black and white on a scale whose largest level is `largest`: the ranges that pictures come in, a pair anywhere on
/// the scale, narrow or wide, or any.
Levels rollLevels(Dice& dice, uint32_t largest)
{
    constexpr Levels kRanges[] = {{0, 65535}, {4096, 60160}, {0, 1023}, {64, 940}, {4, 1019},
                                  {0, 1024},  {0, 255},      {16, 235}, {0, 256}};
    const uint32_t choice = dice.below(std::size(kRanges) + 3);
    if (choice == std::size(kRanges))
        return {dice.number(0, 100), dice.number(0, std::min(largest, 1200u))};
    if (choice > std::size(kRanges)) {
        const uint32_t black = dice.below(largest), span = 1 + dice.below(dice.flag() ? 8 : largest);
        return {black, std::min(largest, black + span)};
    }
    // The scale's own range, in place of those beyond it.
    return kRanges[choice].white <= largest ? kRanges[choice] : Levels{0, largest};
}

/// The camera's samples, whose black is 512 and nominal white 4608, and the range that their code has.
Levels rollCameraLevels(Dice& dice)
{
    constexpr Levels kRanges[] = {{512, 4608}, {512, 6023}, {0, 4096}, {600, 4000}, {256, 16383}, {0, 65535}};
    const uint32_t choice = dice.below(std::size(kRanges) + 1);
    return choice < std::size(kRanges) ? kRanges[choice] : Levels{dice.number(0, 100), dice.number(0, 1200)};
}

/// Full size often, since it is what the demosaics make.
uint32_t rollResolution(Dice& dice)
{
    return dice.oneOf({OUTPUT_REZ_FREE, OUTPUT_REZ_FREE, OUTPUT_REZ_FULL, OUTPUT_REZ_FULL, OUTPUT_REZ_FULL,
                       OUTPUT_REZ_HALF, OUTPUT_REZ_QUATER, OUTPUT_REZ_EIGHTH, OUTPUT_REZ_SIXTEENTH, OUTPUT_REZ_QK,
                       OUTPUT_REZ_HKP, OUTPUT_REZ_HD_DSQ130, OUTPUT_REZ_8K, OUTPUT_REZ_4K, OUTPUT_REZ_HD,
                       OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_2K, OUTPUT_REZ_QFHD});
}

/// What a legacy camera's whole frame is developed to: each level, the rasters that the fixed-ratio resizers make, and
/// those of the double-resolution demosaic.
uint32_t rollLegacyResolution(Dice& dice)
{
    return dice.oneOf({OUTPUT_REZ_EIGHTH,    OUTPUT_REZ_SIXTEENTH, OUTPUT_REZ_QK,     OUTPUT_REZ_QKP,
                       OUTPUT_REZ_HK,        OUTPUT_REZ_1K,        OUTPUT_REZ_QUATER, OUTPUT_REZ_FREE,
                       OUTPUT_REZ_HALF,      OUTPUT_REZ_2K,        OUTPUT_REZ_HD,     OUTPUT_REZ_HD_ENTIRE,
                       OUTPUT_REZ_HD_DSQ130, OUTPUT_REZ_HD_DSQ200, OUTPUT_REZ_4K_1K,  OUTPUT_REZ_6K,
                       OUTPUT_REZ_8K_2K,     OUTPUT_REZ_UHDTV,     OUTPUT_REZ_8K,     OUTPUT_REZ_FULL,
                       OUTPUT_REZ_QFHD,      OUTPUT_REZ_4K});
}

/// A resizer control of any values.
PlexaControlResizer rollAnyResizer(Dice& dice)
{
    return {dice.number(1, 200), dice.number(1, 600), dice.number(1, 200), dice.number(1, 600),
            dice.number(0, 6),   dice.number(0, 5),   dice.number(0, 5),   dice.number(0, 3),
            dice.number(0, 3),   dice.number(0, 9),   dice.real(1),        dice.real(1)};
}

/// Fills what the two kinds of request share.
template <class Control>
void completeControl(Dice& dice, Control& control)
{
    control.process_mode = rollProcessMode(dice);
    control.output_origin = dice.number(0, 3);
    control.number_of_threads = dice.number(1, 4);
    control.device_mode = dice.rarely() ? DEVICE_MODE_METAL : DEVICE_MODE_CPU;
}

/// A frame that shows where each pixel came from, of one of the encoder's kinds.
EncodedFrame encodeKind(const FrameFormat& format, uint32_t kind, uint32_t seed)
{
    switch (kind % 4) {
    case 0: return encodeFlat(format, 400 + seed % 60000, 1000, 2000);
    case 1: return encodeSteps(format);
    case 2: return encodePatchwork(format, seed);
    default: return encodeNoisy(format, seed);
    }
}

/// The legacy cameras' frames are large: one of each, made when first needed.
const std::vector<uint8_t>& legacyFrame(uint32_t type)
{
    static std::map<uint32_t, std::vector<uint8_t>> frames;
    std::vector<uint8_t>& frame = frames[type];
    if (frame.empty())
        frame = encodePatchwork({type}, 3).bytes;
    return frame;
}

struct LegacyClip {
    BITSTREAM_GROUP group;
    ImageSizeInfo size;
    BITSTREAM_TYPE type;
};

/// A single-Bayer and a double-Bayer camera.
constexpr LegacyClip kLegacyClips[] = {{BITSTREAM_KB7_RAW, k2KSize, KB7RAW_BITSTREAM_2K},
                                       {BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM}};

/// A white balance that a control can say. Gains hold until the white balance changes, unless it does not change; so
/// where a setter's gains are in force, the fresh handle gets the call too, and decides as this one did.
void settleBalance(DevelopSettled& settled, const DevelopSettled::Call& call, uint32_t kelvin, uint32_t mode,
                   uint32_t wlKelvin, float wlWeight)
{
    if (settled.replays(DevelopSettled::kGains)) {
        settled.replay(DevelopSettled::kBalance, call);
        return;
    }
    PlexaControlEx3& c = settled.request.control;
    c.kelvin = kelvin, c.white_balance_mode = mode, c.wl_kelvin = wlKelvin, c.wl_weight = wlWeight;
    settled.forget(DevelopSettled::kBalance);
}

} // namespace

uint64_t inputPixels(const DevelopRequest& request)
{
    return uint64_t{request.control.image_size.width} * request.control.image_size.height;
}

Size inputSize(const AdjustRequest& request)
{
    const bool free = request.control.input_resolution == OUTPUT_REZ_FREE && request.resizer;
    return free ? Size{request.resizer->input_width, request.resizer->input_height}
                : getRaster(request.control.input_resolution);
}

uint64_t inputPixels(const AdjustRequest& request)
{
    return uint64_t{inputSize(request).width} * inputSize(request).height;
}

void rollGains(Dice& dice, PlexaControlColorConv& c, Gain& gain)
{
    const uint32_t wildBefore = dice.wildDraws();
    c.wb_gain_enable = true, c.wb_gain_r = dice.real(2), c.wb_gain_g = dice.real(2), c.wb_gain_b = dice.real(2);
    gain.scale(std::max({std::fabs(c.wb_gain_r), std::fabs(c.wb_gain_g), std::fabs(c.wb_gain_b)}));
    if (dice.wildDraws() != wildBefore)
        gain.unbound();
}

/// Now and then a chain has tables that are no smooth functions, or values of any kind, and then no bound on its gain
/// is known.
PlexaControlColorConv rollColor(Dice& dice, uint32_t inputFormat, uint32_t outputFormat, bool development, Gain& gain)
{
    const uint32_t wildBefore = dice.wildDraws();
    PlexaControlColorConv c = plainColor(COLOR_FORMAT{inputFormat}, COLOR_FORMAT{outputFormat});
    // Mostly levels of their own, which the readers of the grading inputs and the writers take in different ways.
    if (dice.below(4) != 0) {
        const Levels in = development ? rollCameraLevels(dice) : rollLevels(dice, largestLevel(inputFormat));
        const Levels out = rollLevels(dice, largestCode(outputFormat));
        c.in_black = in.black, c.in_white = in.white, c.out_black = out.black, c.out_white = out.white;
    }
    const bool rough = dice.below(8) == 0;
    // Mostly spanning the normalised range, where the gains below hold; now and then narrower.
    const auto range = [&](bool& enable, float& low, float& high) {
        enable = true, low = dice.real(-0.1f), high = dice.flag() || dice.flag() ? 1 + dice.real(1) : dice.real(2);
        return high > low ? 1 / (double{high} - low) : INFINITY;
    };
    const auto curve = [&](bool gains) {
        if (rough && dice.flag())
            return gain.unbound(), roughTable(kCurveSize);
        return dice.rarely() ? nullptr : smoothCurve(gains);
    };
    const auto cube = [&](uint32_t size) {
        if (size > kLargestCube + 1 || (rough && dice.flag()))
            return gain.unbound(), roughTable(4 * size_t{size} * size * size);
        return smoothCube(size);
    };
#define CURVES(s)                                                                                                      \
    gain.scale(kSmoothSlope* range(c.s##_enable, c.s##_in_min, c.s##_in_max)),                                         \
        c.s##_table_r = curve(false), c.s##_table_g = curve(false), c.s##_table_b = curve(false)
    // A luminance gain multiplies values that the levels may have taken up to about 4.
#define LUMA(s) gain.scale(1.2 + 4 * 0.4 * range(c.s##_enable, c.s##_in_min, c.s##_in_max)), c.s##_table = curve(true)
#define CUBE(s)                                                                                                        \
    gain.scale(kCubeSlope* range(c.s##_enable, c.s##_in_min, c.s##_in_max)),                                           \
        c.s##_size = dice.number(1, kLargestCube + 1), c.s##_table = cube(c.s##_size)
    for (uint32_t stages = dice.below(4); stages > 0; --stages) {
        switch (dice.below(14)) {
        case 0:
            // Developments refuse it, mostly not asked for.
            if (development && !dice.rarely())
                CURVES(hdr1_lut1d);
            else
                CURVES(log2lin_lut1d);
            break;
        case 1: LUMA(input_luty); break;
        case 2: CURVES(input_lut1d); break;
        case 3: CURVES(lin2log_lut1d); break;
        case 4: CUBE(ict_lut3d); break;
        case 5: CURVES(ict_lut1d); break;
        case 6: CURVES(oct_lut1d); break;
        case 7: CUBE(oct_lut3d); break;
        case 8: CURVES(hdr1_lut1d); break;
        case 9: LUMA(hdr_luty); break;
        case 10: CURVES(hdr2_lut1d); break;
        case 11: rollGains(dice, c, gain); break;
        case 12: {
            // Near the identity, or any mix.
            c.ict_matrix33_enable = true;
            const bool mix = dice.flag();
            for (int i = 0; i < 9; ++i) {
                const bool diagonal = i % 4 == 0;
                const float term = mix ? dice.real(1) : dice.real(diagonal ? 1.25f : 0.25f);
                c.ict_matrix33[i] = !diagonal && dice.flag() ? -term : term;
            }
            double rows = 0;
            for (int row = 0; row < 3; ++row)
                rows =
                    std::max(rows, double{std::fabs(c.ict_matrix33[3 * row])} + std::fabs(c.ict_matrix33[3 * row + 1]) +
                                       std::fabs(c.ict_matrix33[3 * row + 2]));
            gain.scale(rows);
            break;
        }
        default: {
            // Slopes, powers and saturation about 1, or any of the range.
            c.asccdl_enable = true;
            const bool mild = dice.below(8) != 0;
            const auto about = [&](float low, float spread) { return mild ? low + dice.real(spread) : dice.real(2); };
            c.asccdl_norm = about(0.75f, 0.5f);
            for (float* value : {&c.slope_r, &c.slope_g, &c.slope_b})
                *value = about(0.75f, 0.5f);
            for (float* value : {&c.power_r, &c.power_g, &c.power_b})
                *value = about(1, 0.25f);
            for (float* value : {&c.offset_r, &c.offset_g, &c.offset_b})
                *value = about(-0.05f, 0.1f);
            c.sat = about(0.5f, 0.75f);
            // A power below 1 is steep near black, without bound. Saturation about the luminance, whose weights add up
            // to 1, magnifies by 2 sat - 1 where that is more than 1.
            const double slope = std::max({c.slope_r, c.slope_g, c.slope_b}),
                         power = std::max({c.power_r, c.power_g, c.power_b}),
                         offset = std::max({c.offset_r, c.offset_g, c.offset_b});
            if (std::min({c.power_r, c.power_g, c.power_b}) < 1 || c.asccdl_norm < 0.5f)
                gain.unbound();
            else
                gain.scale(slope * power * std::pow(std::max(4 * slope / c.asccdl_norm + offset, 1.0), power - 1) *
                           std::max(2.0 * c.sat - 1, 1.0));
        }
        }
    }
#undef CURVES
#undef LUMA
#undef CUBE
    if (dice.wildDraws() != wildBefore)
        gain.unbound();
    return c;
}

uint32_t rollProcessMode(Dice& dice)
{
    // Now and then decoder output, which takes few other controls.
    const uint32_t matrix = dice.below(16) == 0
                                ? dice.oneOf({PROCESS_MODE_DECODER_OUTPUT, PROCESS_MODE_DECODER_OUTPUT_SHORT})
                                : dice.oneOf({255, 255, 17, 17, 17, 1, 1, 254, 0});
    if (!dice.flag())
        return matrix;
    // Bits 16 to 25: the device's demosaic, switches and the stripe height. The simple demosaics (2 to 5, or none at
    // all) make pictures of their own, which are not compared with the CPU's: a few of them do.
    uint32_t switches = dice.below(1 << 10);
    if ((switches & 7) >= 2 && dice.below(4) != 0)
        switches &= ~6u;
    return matrix | switches << 16;
}

DevelopRequest rollDevelopment(Dice& dice, Gain& gain, bool&)
{
    PlexaControlEx3 c{};
    const uint32_t clip = dice.below(16);
    const bool legacy = clip >= 13 && clip < 15;
    if (clip < 13) {
        c.bitstream_group = BITSTREAM_YT41;
    } else if (legacy) {
        const LegacyClip& chosen = kLegacyClips[dice.below(std::size(kLegacyClips))];
        c.bitstream_group = chosen.group, c.image_size = chosen.size;
    } else {
        c.bitstream_group = dice.number(0, 11);
    }
    if (!legacy) {
        c.image_size = {dice.flag() ? dice.number(1, 200) : 8 * dice.number(1, 25),
                        2 * dice.number(8, 300) + dice.rarely()};
        // An active picture inside the stored one, or now and then of any size.
        const auto inside = [&](uint32_t size) { return size - std::min(size - 1, dice.number(0, 30)); };
        c.image_size.active_width = dice.rarely() ? dice.number(0, 300) : inside(c.image_size.width);
        c.image_size.active_height = dice.rarely() ? dice.number(0, 600) : inside(c.image_size.height);
    }
    c.debayer_quality = dice.number(0, 1), c.white_balance_mode = legacy && !dice.rarely() ? 0 : dice.number(0, 3),
    c.output_format = dice.number(0, 3);
    c.kelvin = dice.number(0, 20000), c.wl_kelvin = dice.number(0, 20000), c.wl_weight = dice.real(1);
    completeControl(dice, c);
    DevelopRequest request{c};
    request.control.output_resolution = rollResolution(dice);
    // High quality only demosaics the full frame, and rarely it is asked of a reduced decode.
    if (isOneOf(request.control.output_resolution, OUTPUT_REZ_QUATER, OUTPUT_REZ_EIGHTH, OUTPUT_REZ_SIXTEENTH,
                OUTPUT_REZ_QK, OUTPUT_REZ_HKP) &&
        !dice.rarely())
        request.control.debayer_quality = DEBAYER_STANDARD_QUALITY;
    // Mostly a plain rescale to a size of its own.
    if (dice.below(4) != 0) {
        const uint32_t width = dice.number(1, 200), height = dice.number(1, 600);
        request.resizer = PlexaControlResizer{width, height, width, height};
        request.resizer->marker_intensity = 1;
    } else if (!dice.rarely()) {
        request.resizer = rollAnyResizer(dice);
    }
    if (dice.below(3) != 0)
        request.color = rollColor(dice, dice.oneOf({0, 1, 8, 9, 10, 11, 12, 13}), dice.number(0, 9), true, gain);
    if (legacy) {
        request.control.output_resolution = rollLegacyResolution(dice);
        if (dice.flag()) {
            request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
            // Often to the rasters that the fixed-ratio filters resample to, of a 2K frame.
            if (dice.flag()) {
                request.control.output_resolution = dice.oneOf(
                    {OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD_DSQ130, OUTPUT_REZ_HD_DSQ200, OUTPUT_REZ_HD, OUTPUT_REZ_2K});
            }
        }
    }
    if (dice.flag() && request.control.output_resolution != OUTPUT_REZ_FREE)
        request.resizer.reset();
    return request;
}

/// Mostly a free size in rows of whole groups of four (which the device needs for some uses of some formats) or of 64
/// (which R210 needs), often unresized; three in sixteen a fixed-ratio resize from the 2K raster, the smallest that
/// they filter, and rarely from 4K, which take the CPU seconds; and now and then a raster or sizes of any kind. Every
/// grading input, and every output.
AdjustRequest rollAdjustment(Dice& dice, Gain& gain, bool& large)
{
    const uint32_t input = dice.oneOf({0, 1, 8, 9, 10, 11, 12, 13}), output = dice.number(0, 9);
    ColorAdjControl2 c{};
    completeControl(dice, c);
    AdjustRequest request{c};
    const uint32_t shape = dice.below(16);
    if (shape < 12) {
        request.control.input_resolution = request.control.output_resolution = OUTPUT_REZ_FREE;
        const uint32_t group = output == COLOR_FORMAT_R210 ? 64 : dice.below(8) != 0 ? 4 : 1;
        const auto width = [&] { return group * dice.number(1, group == 64 ? 3 : 200 / group); };
        const uint32_t w = width(), h = dice.number(1, 120);
        PlexaControlResizer resizer{w, h, w, h};
        if (dice.flag())
            resizer.output_width = width(), resizer.output_height = dice.number(1, 120);
        if (dice.below(4) == 0)
            resizer.desqueeze_index = dice.number(0, 6), resizer.crop_aspect_width = dice.number(0, 5),
            resizer.crop_aspect_height = dice.number(0, 5), resizer.marker_aspect_width = dice.number(0, 3),
            resizer.marker_aspect_height = dice.number(0, 3), resizer.marker_thickness = dice.number(0, 9),
            resizer.marker_intensity = dice.real(1), resizer.blanking_level = dice.real(1);
        request.resizer = resizer;
    } else if (shape < 15) {
        const bool fourK = dice.below(8) == 0;
        request.control.input_resolution = fourK ? dice.oneOf({OUTPUT_REZ_4K, OUTPUT_REZ_QFHD}) : OUTPUT_REZ_2K;
        request.control.output_resolution =
            fourK ? dice.oneOf({OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD, OUTPUT_REZ_2K, OUTPUT_REZ_QFHD})
                  : dice.oneOf({OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD});
        request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
        large = true;
    } else {
        request.control.input_resolution =
            dice.oneOf({OUTPUT_REZ_FREE, OUTPUT_REZ_QK, OUTPUT_REZ_QK, OUTPUT_REZ_2K, OUTPUT_REZ_QFHD, OUTPUT_REZ_4K});
        request.control.output_resolution = rollResolution(dice);
        if (!dice.rarely())
            request.resizer = rollAnyResizer(dice);
    }
    if (!dice.rarely())
        request.color = rollColor(dice, input, output, false, gain);
    return request;
}

/// Each kind of frame shows where its pixels went. A frame's matrix of any terms is not plausible.
std::optional<Picture> rollInput(Dice& dice, const DevelopRequest& request, bool& plausible, SampleRange&)
{
    const ImageSizeInfo& size = request.control.image_size;
    const uint32_t kind = dice.below(4), seed = dice.below(60000);
    for (const LegacyClip& legacy : kLegacyClips) {
        if (request.control.bitstream_group == legacy.group && std::memcmp(&size, &legacy.size, sizeof size) == 0)
            return Picture(legacyFrame(legacy.type));
    }
    if (request.control.bitstream_group != BITSTREAM_YT41 || size.height % 2 != 0)
        return std::nullopt;
    FrameFormat format = yt41(size.width, size.height, 1 + dice.flag());
    const uint32_t wildBefore = dice.wildDraws();
    format.matrixTerms[dice.below(6)] = static_cast<int16_t>(dice.number(0, 200));
    plausible = dice.wildDraws() == wildBefore;
    const EncodedFrame frame = encodeKind(format, kind, seed);
    // The headers alone are more than a tiny picture's frame may be.
    return frame.bytes.size() <= 4 * inputPixels(request) ? std::optional(Picture(frame.bytes)) : std::nullopt;
}

/// Samples of any bits, or plausible ones, noisy or flat: floats from below black to above white, which pictures of two
/// devices can be compared on, and codes about the levels.
std::optional<Picture> rollInput(Dice& dice, const AdjustRequest& request, bool& plausible, SampleRange& range)
{
    const VideoFormat format = toVideoFormat(COLOR_FORMAT{request.color->input_format});
    Picture picture(format, inputSize(request).width, inputSize(request).height);
    const uint32_t seed = dice.below(256), kind = dice.below(4);
    const bool flat = kind == 1;
    if (format == VideoFormat::RgbF32) {
        plausible = kind != 0;
        range = {-0.2, 1.5};
        if (kind == 0)
            picture.fill<uint32_t>(
                [&](uint32_t p, uint32_t x, uint32_t y) { return Picture::noise(p + 3 * seed, x, y) * 0x1p32; });
        else if (flat)
            picture.fill<float>(
                [&](uint32_t p, uint32_t, uint32_t) { return -0.2 + 1.7 * Picture::noise(p + 3 * seed, 0, 0); });
        else
            picture.fillWithNoise<float>(-0.2, 1.5, seed);
        return picture;
    }
    // Codes about the levels, where the formats keep one in a 16-bit word (AYUV in its upper 10 bits), or any bits.
    const auto [black, white] = Levels{request.color->in_black, request.color->in_white};
    const uint32_t shift = format == VideoFormat::Ayuv16 ? 6 : 0;
    const bool aboutLevels = isOneOf(request.color->input_format, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_YUV422_U16,
                                     COLOR_FORMAT_YUV422_U16_SEMIPLANAR, COLOR_FORMAT_AYUV_U16) &&
                             white > black && dice.flag();
    const uint32_t low = black - std::min(black, (white - black) / 8), count = (white - black) * 5 / 4 + 1;
    const uint32_t largest = 65535u >> shift;
    if (aboutLevels)
        range = {double(low), double(std::min(low + count - 1, largest))};
    else if (isOneOf(request.color->input_format, COLOR_FORMAT_R10K, COLOR_FORMAT_ARGB_U16))
        range = {64, 940};
    else
        range = {0, format == VideoFormat::V210 ? 1023.0 : double(largest)};
    // The semi-planar format's two chroma planes are one plane of pairs, passed twice. A flat picture has one value in
    // each plane.
    const bool semiPlanar = format == VideoFormat::Yuv422U16SemiPlanar;
    picture.fill<uint16_t>([&](uint32_t plane, uint32_t x, uint32_t y) {
        const uint32_t source = 3 * seed + (semiPlanar ? std::min(plane, 1u) : plane);
        const auto bits = static_cast<uint32_t>(Picture::noise(source, flat ? 0 : x, flat ? 0 : y) * 65536);
        return static_cast<uint16_t>(aboutLevels ? std::min(low + bits % count, largest) << shift : bits);
    });
    return picture;
}

Setter<DevelopSettled> rollSharpness(Dice& dice, SetterGains& gains)
{
    // Soft or sharp, and now and then any.
    const int strength = dice.below(8) == 0 ? static_cast<int>(dice.number(0, 800)) - 300
                         : dice.flag()      ? static_cast<int>(dice.number(1, 300))
                                            : -static_cast<int>(dice.number(1, 200));
    gains.sharpness = std::max(gains.sharpness, std::fabs(strength) / 100.0);
    const DevelopSettled::Call call = [=](Developer& handle) { return handle->setSharpness(strength); };
    return {call, [=](DevelopSettled& settled) {
                settled.sharpness = strength;
                settled.replay(DevelopSettled::kSharpness, call);
            }};
}

Setter<DevelopSettled> rollDevelopmentSetter(Dice& dice, SetterGains& gains)
{
    using Call = DevelopSettled::Call;
    const auto mode = [&] { return WHITE_BALANCE_MODE{dice.number(0, 3)}; };
    const auto kelvin = [&] { return dice.number(0, 20000); };
    const auto tint = [&] { return dice.flag() ? 0 : static_cast<int>(dice.number(0, 200) - 100); };
    switch (dice.below(5)) {
    case 0: {
        const uint32_t k = kelvin();
        const WHITE_BALANCE_MODE m = mode();
        const Call call = [=](Developer& handle) { return handle->setKelvin(k, m); };
        return {call, [=](DevelopSettled& settled) { settleBalance(settled, call, k, m, 0, 1.0f); }};
    }
    case 1: {
        const uint32_t base = kelvin(), target = dice.flag() ? base : kelvin();
        const int baseTint = tint(), targetTint = tint();
        const WHITE_BALANCE_MODE m = mode();
        const uint32_t wl = kelvin();
        const float weight = dice.real(1);
        const Call call = [=](Developer& handle) {
            return handle->setWhiteBalance(base, target, baseTint, targetTint, m, wl, weight);
        };
        return {call, [=](DevelopSettled& settled) {
                    if (base == target && baseTint == 0 && targetTint == 0)
                        settleBalance(settled, call, base, m, wl, weight);
                    else
                        settled.replay(DevelopSettled::kBalance, call);
                }};
    }
    case 2: {
        const bool valid = dice.flag();
        const float r = dice.real(4), g = dice.real(4), b = dice.real(4);
        gains.decoder =
            std::max(gains.decoder, valid ? double{std::max({std::fabs(r), std::fabs(g), std::fabs(b)})} : 1.0);
        const Call call = [=](Developer& handle) { return handle->setWhiteBalanceGain(valid, r, g, b); };
        return {call, [=](DevelopSettled& settled) { settled.replay(DevelopSettled::kGains, call); }};
    }
    case 3: return rollSharpness(dice, gains);
    default: {
        // The matrix choice and the pixel kernel change; the other switches keep what they were at initialize.
        constexpr uint32_t kChanged = 0xFFFF | PROCESS_MODE_NO_PIXEL_KERNEL;
        const uint32_t processMode = rollProcessMode(dice);
        return {[=](Developer& handle) { return handle->setProcessMode(processMode); },
                [=](DevelopSettled& settled) {
                    uint32_t& held = settled.request.control.process_mode;
                    held = (held & ~kChanged) | (processMode & kChanged);
                }};
    }
    }
}

Placement rollPlacement(Dice& dice, VideoFormat output, bool adjustment)
{
    Placement placement{
        dice.below(4), dice.oneOf({BUFFER_TYPE_HOST, BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER, BUFFER_TYPE_GPU_IMAGE})};
    if (placement.output == BUFFER_TYPE_GPU_IMAGE && output != VideoFormat::RgbaF32 && output != VideoFormat::BgraF32 &&
        !dice.rarely())
        placement.output = BUFFER_TYPE_GPU_BUFFER;
    if (adjustment)
        placement.input = dice.oneOf({BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER});
    // Buffers on the device need the caller's context, which the tests' own mostly is.
    if ((placement.output != BUFFER_TYPE_HOST || placement.input != BUFFER_TYPE_HOST) && dice.below(8) != 0)
        placement.context = 2;
    return placement;
}

} // namespace talvo_plexa::test
