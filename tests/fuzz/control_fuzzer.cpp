// Fuzzes the control structures and the order of calls. Besides what the sanitizers find, it checks that
// `getAttribute` and `initialize` agree, that a sound frame in sound buffers develops, and that after setters a handle
// makes the picture of a fresh one that was initialised with their effect (and given the calls that no control says).
//
// With FUZZ_ON_DEVICE set in the environment, requests may also go to the OpenCL device, with their pictures in host
// memory or in OpenCL buffers and images. A sequence on the device then has a twin on the CPU, which gets the same
// calls: where both develop a frame, the two pictures must agree within what a device may differ by. Without, an input
// means the same and runs its sequence on the CPU alone.

#include "control/one_of.h"
#include "control/resolution.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/fuzz/require.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace talvo_plexa::test {
namespace {

/// What a configuration may cost, in memory and in the pixels of its input or output, whichever has more. Larger ones
/// are only asked about, unless the input asks for a large one: the fixed-ratio resizers' rasters and the legacy
/// cameras' whole frames need those, and the device's simple demosaics make only the 4K rasters. Under the sanitizers a
/// pixel costs the CPU about a microsecond, and the device less.
struct Budget {
    uint64_t memory, pixels;
};
constexpr Budget kUsual{48 << 20, 1 << 19}, kLarge{160 << 20, 5 << 19}, kLargeOnDevice{320 << 20, 9 << 20};
/// What the frames of one input may have in all, so that the slowest input takes seconds.
constexpr uint64_t kMostPixels = 3 << 20;
constexpr uint32_t kCurveSize = 65536, kLargestCube = 66;

const bool kMayUseDevice = std::getenv("FUZZ_ON_DEVICE");
/// Set to have every run described on the standard error stream: whether the device's picture was compared with the
/// CPU's, and if not, why.
const bool kReportsRuns = std::getenv("FUZZ_REPORT");

/// Mostly plausible values, so that runs get past validation, and now and then any at all. Every one comes from the
/// fuzzer's bytes, so that a change to a byte changes one choice and a longer input steers a longer sequence. Past the
/// end, each choice is its first, plainest value.
class Dice {
public:
    explicit Dice(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool exhausted() const { return used_ == bytes_.size(); }
    /// How many values so far were any at all.
    uint32_t wildDraws() const { return wildDraws_; }

    bool flag() { return byte() & 1; }
    bool rarely() { return (byte() & 0x7F) == 0x5A; }
    uint32_t below(uint32_t limit) { return (limit <= 256 ? byte() : word()) % limit; }
    uint32_t number(uint32_t low, uint32_t high) { return rarely() ? wild() : low + below(high - low + 1); }
    uint32_t oneOf(std::initializer_list<uint32_t> values)
    {
        return rarely() ? wild() : values.begin()[byte() % values.size()];
    }
    float real(float usual)
    {
        return rarely() ? std::bit_cast<float>(wild()) : usual * (1 - static_cast<float>(below(16)) / 16.0f);
    }

private:
    uint32_t byte() { return used_ < bytes_.size() ? bytes_[used_++] : 0; }
    uint32_t word()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= byte() << shift;
        return value;
    }
    uint32_t wild() { return ++wildDraws_, word(); }

    std::span<const uint8_t> bytes_;
    size_t used_ = 0;
    uint32_t wildDraws_ = 0;
};

/// A bound on how much the stages after the demosaic magnify a difference in their input: infinite where no bound is
/// known, and then the devices' pictures are not compared.
class Gain {
public:
    double value() const { return value_; }
    void scale(double factor) { value_ = std::isfinite(factor) ? value_ * std::max(factor, 1.0) : kUnbounded; }
    void unbound() { value_ = kUnbounded; }

private:
    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();
    double value_ = 1;
};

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

/// Black and white on a scale whose largest code is `largest`: the ranges that pictures come in, or any.
Levels rollLevels(Dice& dice, uint32_t largest)
{
    constexpr Levels kRanges[] = {{0, 65535}, {4096, 60160}, {0, 1023}, {64, 940}, {4, 1019},
                                  {0, 1024},  {0, 255},      {16, 235}, {0, 256}};
    const uint32_t choice = dice.below(std::size(kRanges) + 2);
    if (choice >= std::size(kRanges))
        return {dice.number(0, 100), dice.number(0, std::min(largest, 1200u))};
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

/// White-balance gains of up to 2, or of any values.
void rollGains(Dice& dice, PlexaControlColorConv& c, Gain& gain)
{
    const uint32_t wildBefore = dice.wildDraws();
    c.wb_gain_enable = true, c.wb_gain_r = dice.real(2), c.wb_gain_g = dice.real(2), c.wb_gain_b = dice.real(2);
    gain.scale(std::max({std::fabs(c.wb_gain_r), std::fabs(c.wb_gain_g), std::fabs(c.wb_gain_b)}));
    if (dice.wildDraws() != wildBefore)
        gain.unbound();
}

/// A colour chain of up to three stages. `development` puts the input levels on the camera's scale. Now and then a
/// chain has tables that are no smooth functions, or values of any kind, and then no bound on its gain is known.
PlexaControlColorConv rollColor(Dice& dice, uint32_t inputFormat, uint32_t outputFormat, bool development, Gain& gain)
{
    const uint32_t wildBefore = dice.wildDraws();
    PlexaControlColorConv c = plainColor(COLOR_FORMAT{inputFormat}, COLOR_FORMAT{outputFormat});
    if (dice.flag()) {
        const Levels in = development ? rollCameraLevels(dice) : rollLevels(dice, largestCode(inputFormat));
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
        case 0: CURVES(log2lin_lut1d); break;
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
    const uint32_t matrix = dice.oneOf(
        {255, 255, 17, 17, 17, 1, 1, 254, 0, PROCESS_MODE_DECODER_OUTPUT, PROCESS_MODE_DECODER_OUTPUT_SHORT});
    if (!dice.flag())
        return matrix;
    // Bits 16 to 25: the device's demosaic, switches and the stripe height. The simple demosaics (2 to 5, or none at
    // all) make pictures of their own, which are not compared with the CPU's: a few of them do.
    uint32_t switches = dice.below(1 << 10);
    if ((switches & 7) >= 2 && dice.below(4) != 0)
        switches &= ~6u;
    return matrix | switches << 16;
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

/// How a request on the device reaches it, drawn also for the CPU so that an input means the same there.
struct Placement {
    uint32_t context;   ///< 0: the library makes its own; 1: it also picks the device; else the tests' own.
    uint32_t output;    ///< A BUFFER_TYPE.
    uint32_t input = 0; ///< Colour adjustment.
};

/// Fills what the two kinds of request share.
template <class Control>
Request<Control> completeRequest(Dice& dice, const Control& control, Gain& gain)
{
    Request<Control> request{control};
    request.control.process_mode = rollProcessMode(dice);
    request.control.output_resolution = rollResolution(dice);
    request.control.output_origin = dice.number(0, 3);
    request.control.number_of_threads = dice.number(1, 4);
    request.control.device_mode = dice.rarely() ? DEVICE_MODE_METAL : DEVICE_MODE_CPU;
    if (!dice.rarely()) {
        request.resizer = {dice.number(1, 200), dice.number(1, 600), dice.number(1, 200), dice.number(1, 600),
                           dice.number(0, 6),   dice.number(0, 5),   dice.number(0, 5),   dice.number(0, 3),
                           dice.number(0, 3),   dice.number(0, 9),   dice.real(1),        dice.real(1)};
    }
    if (!dice.rarely()) {
        request.color = rollColor(dice, dice.oneOf({0, 1, 8, 9, 10, 11, 12, 13}), dice.number(0, 9),
                                  std::is_same_v<Control, PlexaControlEx3>, gain);
    }
    return request;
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

/// Where a handle stands after its setters, as a fresh one can be brought there: a request that says in controls what
/// the setters did, and the calls, in their order, that say the rest. Unknown where the calls cannot tell.
template <class Request, class Call>
struct Settled {
    enum Slot { kColor, kBalance, kGains, kSharpness };

    Request request;
    std::map<Slot, Call> calls;
    bool unknown = false;
};

/// A setter, and how its effect is settled once it has succeeded.
template <class Request, class Call>
struct Setter {
    Call call;
    std::function<void(Settled<Request, Call>&)> settle;
};

/// What differs between the two handles: their requests, their input, and the setters that only one has.
struct Development {
    using Control = PlexaControlEx3;
    using Call = std::function<int(Developer&)>;
    using Settled = test::Settled<DevelopRequest, Call>;
    Developer host;

    static DevelopRequest roll(Dice& dice, Gain& gain, bool&)
    {
        Control c{};
        const uint32_t clip = dice.below(16);
        if (clip < 12) {
            c.bitstream_group = BITSTREAM_YT41;
        } else if (clip < 15) {
            const LegacyClip& legacy = kLegacyClips[dice.below(std::size(kLegacyClips))];
            c.bitstream_group = legacy.group, c.image_size = legacy.size;
        } else {
            c.bitstream_group = dice.number(0, 11);
        }
        if (clip < 12 || clip == 15) {
            c.image_size = {dice.flag() ? dice.number(1, 200) : 8 * dice.number(1, 25),
                            2 * dice.number(8, 300) + dice.rarely()};
            c.image_size.active_width = c.image_size.width - dice.number(0, 30);
            c.image_size.active_height = c.image_size.height - dice.number(0, 30);
        }
        c.debayer_quality = dice.number(0, 1), c.white_balance_mode = dice.number(0, 3),
        c.output_format = dice.number(0, 3);
        c.kelvin = dice.number(0, 20000), c.wl_kelvin = dice.number(0, 20000), c.wl_weight = dice.real(1);
        DevelopRequest request = completeRequest(dice, c, gain);
        if (clip >= 12 && clip < 15) {
            request.control.output_resolution = rollLegacyResolution(dice);
            if (dice.flag()) {
                request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
                // Often to the rasters that the fixed-ratio filters resample to, of a 2K frame.
                if (dice.flag()) {
                    request.control.output_resolution =
                        dice.oneOf({OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD_DSQ130, OUTPUT_REZ_HD_DSQ200, OUTPUT_REZ_HD,
                                    OUTPUT_REZ_2K});
                }
            }
        }
        if (dice.below(3) == 0)
            request.color.reset();
        if (dice.flag() && request.control.output_resolution != OUTPUT_REZ_FREE)
            request.resizer.reset();
        return request;
    }

    static Size inputSize(const DevelopRequest& request)
    {
        return {request.control.image_size.width, request.control.image_size.height};
    }

    static uint64_t inputPixels(const DevelopRequest& request)
    {
        return uint64_t{request.control.image_size.width} * request.control.image_size.height;
    }

    /// Empty when the encoder cannot make a frame for the request. Each kind of frame shows where its pixels went.
    /// A frame's matrix of any terms is not plausible.
    static std::optional<Picture> input(Dice& dice, const DevelopRequest& request, bool& plausible)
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

    /// The input is made for the host, and copied to the device only when the request asks for it.
    static bool inputOnDevice(const DevelopRequest&) { return false; }

    /// How much the camera matrix magnifies a difference in what the demosaic made: the largest sum of a row's
    /// magnitudes, times that of the frame's own matrix, whose terms the encoder puts up to 0.2 off the identity. A
    /// colour optimisation, or a white balance that no control says, may magnify by 4.
    static double matrixGain(const Settled& settled)
    {
        constexpr double kFrameMatrix = 1.2, kUnknown = 4;
        const PlexaControlEx3& c = settled.request.control;
        const auto group = BITSTREAM_GROUP{c.bitstream_group};
        ColorOptLut3dInfo cube{};
        if (settled.unknown || settled.calls.contains(Settled::kBalance) ||
            getTalvoPlexaColorOptLut3dEx(COLOR_DATA_GUARD, c.process_mode, group, &cube) == RESULT_OK)
            return kUnknown * kFrameMatrix;
        float m[9];
        // Else the camera's own colours.
        if (getTalvoPlexaGamutMatrixEx(COLOR_DATA_GUARD, c.process_mode, group,
                                       WHITE_BALANCE_MODE{c.white_balance_mode}, c.kelvin, c.kelvin, c.wl_kelvin,
                                       c.wl_weight, 0, 0, nullptr, m) != RESULT_OK)
            return kFrameMatrix;
        double rows = 0;
        for (int row = 0; row < 3; ++row)
            rows =
                std::max(rows, double{std::fabs(m[3 * row])} + std::fabs(m[3 * row + 1]) + std::fabs(m[3 * row + 2]));
        return rows * kFrameMatrix;
    }

    static uint64_t affordableOnCpu(const DevelopRequest&) { return kLarge.pixels; }

    /// The device's simple demosaics, which are not compared with the CPU's.
    static bool demosaicsSimply(const DevelopRequest& request)
    {
        const uint32_t mode = request.control.process_mode;
        return (mode & 0xFFFF) != PROCESS_MODE_DECODER_OUTPUT_SHORT && (mode >> 16 & 7) >= 2;
    }

    static Setter<DevelopRequest, Call> rollOwnSetter(Dice& dice, double& decoderGain, double& sharpness)
    {
        const auto mode = [&] { return WHITE_BALANCE_MODE{dice.number(0, 3)}; };
        const auto kelvin = [&] { return dice.number(0, 20000); };
        const auto tint = [&] { return dice.flag() ? 0 : static_cast<int>(dice.number(0, 200) - 100); };
        switch (dice.below(5)) {
        case 0: {
            const uint32_t k = kelvin();
            const WHITE_BALANCE_MODE m = mode();
            return {[=](Developer& handle) { return handle->setKelvin(k, m); },
                    [=](Settled& settled) { settleBalance(settled, k, m, 0, 1.0f); }};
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
            return {call, [=](Settled& settled) {
                        if (base == target && baseTint == 0 && targetTint == 0) {
                            settleBalance(settled, base, m, wl, weight);
                        } else {
                            settled.calls[Settled::kBalance] = call;
                            forgetGains(settled);
                        }
                    }};
        }
        case 2: {
            const bool valid = dice.flag();
            const float r = dice.real(4), g = dice.real(4), b = dice.real(4);
            decoderGain =
                std::max(decoderGain, valid ? double{std::max({std::fabs(r), std::fabs(g), std::fabs(b)})} : 1.0);
            const Call call = [=](Developer& handle) { return handle->setWhiteBalanceGain(valid, r, g, b); };
            return {call, [=](Settled& settled) { settled.calls[Settled::kGains] = call; }};
        }
        case 3: {
            const int strength = static_cast<int>(dice.number(0, 800) - 300);
            sharpness = std::max(sharpness, std::fabs(strength) / 100.0);
            const Call call = [=](Developer& handle) { return handle->setSharpness(strength); };
            return {call, [=](Settled& settled) { settled.calls[Settled::kSharpness] = call; }};
        }
        default: {
            // The matrix choice and the pixel kernel change; the other switches keep what they were at initialize.
            constexpr uint32_t kChanged = 0xFFFF | PROCESS_MODE_NO_PIXEL_KERNEL;
            const uint32_t processMode = rollProcessMode(dice);
            return {[=](Developer& handle) { return handle->setProcessMode(processMode); },
                    [=](Settled& settled) {
                        uint32_t& held = settled.request.control.process_mode;
                        held = (held & ~kChanged) | (processMode & kChanged);
                    }};
        }
        }
    }

private:
    /// A white balance that a control can say.
    static void settleBalance(Settled& settled, uint32_t kelvin, uint32_t mode, uint32_t wlKelvin, float wlWeight)
    {
        PlexaControlEx3& c = settled.request.control;
        c.kelvin = kelvin, c.white_balance_mode = mode, c.wl_kelvin = wlKelvin, c.wl_weight = wlWeight;
        settled.calls.erase(Settled::kBalance);
        forgetGains(settled);
    }

    /// Gains hold until the white balance changes, and a call of the same balance changes nothing.
    static void forgetGains(Settled& settled)
    {
        if (settled.calls.contains(Settled::kGains))
            settled.unknown = true;
    }
};

struct Adjustment {
    using Control = ColorAdjControl2;
    using Call = std::function<int(Adjuster&)>;
    using Settled = test::Settled<AdjustRequest, Call>;
    Adjuster host;

    static AdjustRequest roll(Dice& dice, Gain& gain, bool& large)
    {
        AdjustRequest request = completeRequest(
            dice,
            Control{.input_resolution = dice.oneOf({OUTPUT_REZ_FREE, OUTPUT_REZ_FREE, OUTPUT_REZ_FREE, OUTPUT_REZ_FREE,
                                                    OUTPUT_REZ_QK, OUTPUT_REZ_QK, OUTPUT_REZ_2K, OUTPUT_REZ_2K,
                                                    OUTPUT_REZ_2K, OUTPUT_REZ_QFHD, OUTPUT_REZ_4K})},
            gain);
        // The fixed-ratio resizers take a raster to one of these; the CPU can afford the twin of those from 2K.
        if (request.control.input_resolution != OUTPUT_REZ_FREE && dice.flag()) {
            request.control.output_resolution =
                dice.oneOf({OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD_ENTIRE, OUTPUT_REZ_HD,
                            OUTPUT_REZ_2K, OUTPUT_REZ_QFHD});
            request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
            request.resizer.reset();
            large = true;
        }
        return request;
    }

    static Size inputSize(const AdjustRequest& request)
    {
        const bool free = request.control.input_resolution == OUTPUT_REZ_FREE && request.resizer;
        return free ? Size{request.resizer->input_width, request.resizer->input_height}
                    : getRaster(request.control.input_resolution);
    }

    static uint64_t inputPixels(const AdjustRequest& request)
    {
        return uint64_t{inputSize(request).width} * inputSize(request).height;
    }

    /// Samples of any bits, or plausible ones: floats from below black to above white, which pictures of two devices
    /// can be compared on.
    static std::optional<Picture> input(Dice& dice, const AdjustRequest& request, bool& plausible)
    {
        const VideoFormat format = toVideoFormat(COLOR_FORMAT{request.color->input_format});
        Picture picture(format, inputSize(request).width, inputSize(request).height);
        const uint32_t seed = dice.below(256);
        const bool noise = dice.below(4) != 0;
        plausible = format != VideoFormat::RgbF32 || noise;
        if (noise && format == VideoFormat::RgbF32) {
            picture.fillWithNoise<float>(-0.2, 1.5, seed);
        } else {
            // Codes about the levels, where the formats keep one in a 16-bit word (AYUV in its upper 10 bits), or any
            // bits.
            const auto [black, white] = Levels{request.color->in_black, request.color->in_white};
            const uint32_t shift = format == VideoFormat::Ayuv16 ? 6 : 0;
            const bool aboutLevels = isOneOf(request.color->input_format, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_YUV422_U16,
                                             COLOR_FORMAT_YUV422_U16_SEMIPLANAR, COLOR_FORMAT_AYUV_U16) &&
                                     white > black && dice.flag();
            const uint32_t low = black - std::min(black, (white - black) / 8), count = (white - black) * 5 / 4 + 1;
            // The semi-planar format's two chroma planes are one plane of pairs, passed twice.
            const bool semiPlanar = format == VideoFormat::Yuv422U16SemiPlanar;
            picture.fill<uint16_t>([&](uint32_t plane, uint32_t x, uint32_t y) {
                const auto bits = static_cast<uint32_t>(
                    Picture::noise(3 * seed + (semiPlanar ? std::min(plane, 1u) : plane), x, y) * 65536);
                return static_cast<uint16_t>(aboutLevels ? std::min(low + bits % count, 65535u >> shift) << shift
                                                         : bits);
            });
        }
        return picture;
    }

    static bool inputOnDevice(const AdjustRequest& request)
    {
        return request.control.input_buffer_type == BUFFER_TYPE_GPU_BUFFER;
    }

    static Setter<AdjustRequest, Call> rollOwnSetter(Dice&, double&, double&) { return {}; }
    static bool demosaicsSimply(const AdjustRequest&) { return false; }

    /// The fixed-ratio resizers are quick enough on the CPU to be compared from 4K rasters.
    static uint64_t affordableOnCpu(const AdjustRequest& request)
    {
        const bool fixedRatio = (request.control.process_mode & PROCESS_MODE_FIXED_RATIO_RESIZER) && !request.resizer;
        return fixedRatio ? kLargeOnDevice.pixels : kLarge.pixels;
    }
};

/// Half floats, which the CPU has no type for.
double fromHalf(uint16_t bits)
{
    const int exponent = bits >> 10 & 31, mantissa = bits & 1023;
    const double sign = bits >> 15 ? -1 : 1;
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(exponent ? 1024 + mantissa : 2 * mantissa, exponent - 25);
}

/// How the samples of a format are stored.
enum class Samples { Float, Half, U16, U8, TenBitLittle, TenBitBig };

Samples samplesOf(VideoFormat format)
{
    switch (format) {
    case VideoFormat::RgbF32:
    case VideoFormat::RgbaF32:
    case VideoFormat::BgraF32: return Samples::Float;
    case VideoFormat::RgbF16: return Samples::Half;
    case VideoFormat::Rgba8:
    case VideoFormat::Bgra8: return Samples::U8;
    case VideoFormat::V210: return Samples::TenBitLittle;
    case VideoFormat::R210: return Samples::TenBitBig;
    default: return Samples::U16;
    }
}

/// The pixel of its group of six that each field of a v210 group's four words belongs to, or for chroma is centred on.
constexpr uint32_t kV210Pixels[4][3] = {{0, 0, 0}, {1, 2, 2}, {2, 3, 4}, {4, 4, 5}};

/// Where a device and the CPU may differ: `tolerance` in units of the output's black-to-white, which spans `codes`
/// codes of an integer format. Integer codes may also round either way, and half floats to their precision. The
/// padding of v210 rows beyond `width` pixels is each device's own. Returns a description of the first sample that
/// differs by more, with the names of the two sides, or nothing.
std::optional<std::string> compare(const Picture& device, const Picture& cpu, double tolerance, double codes,
                                   uint32_t width, const char* deviceName = "the device",
                                   const char* cpuName = "the CPU")
{
    if (device.desc() != cpu.desc())
        return "the shapes differ";
    const Samples kind = samplesOf(cpu.format());
    for (uint32_t p = 0; p < cpu.planeCount(); ++p) {
        const std::span<const uint8_t> a = device.bytes(p), b = cpu.bytes(p);
        const auto at = [&](auto sample, size_t i, const std::span<const uint8_t>& bytes) {
            decltype(sample) value;
            std::memcpy(&value, &bytes[i * sizeof value], sizeof value);
            return value;
        };
        const auto check = [&](double u, double v, double allowed, size_t i) -> std::optional<std::string> {
            if (std::isnan(u) != std::isnan(v) || std::isinf(u) != std::isinf(v) ||
                (std::isfinite(u) && std::fabs(u - v) > allowed))
                return "plane " + std::to_string(p) + ", sample " + std::to_string(i) + " of row bytes " +
                       std::to_string(cpu.lineBytes(p)) + ": " + deviceName + " gives " + std::to_string(u) + ", " +
                       cpuName + " " + std::to_string(v) + ", apart by more than " + std::to_string(allowed);
            return std::nullopt;
        };
        const double integral = tolerance * codes + 1;
        std::optional<std::string> difference;
        switch (kind) {
        case Samples::Float:
            for (size_t i = 0; i < a.size() / 4 && !difference; ++i) {
                const double u = at(float{}, i, a), v = at(float{}, i, b);
                difference = check(u, v, tolerance + 1e-5 * std::fabs(v), i);
            }
            break;
        case Samples::Half:
            for (size_t i = 0; i < a.size() / 2 && !difference; ++i) {
                const double u = fromHalf(at(uint16_t{}, i, a)), v = fromHalf(at(uint16_t{}, i, b));
                // The CPU writes magnitudes below the smallest normal half as 0, and a device may keep them.
                difference = check(u, v, tolerance + std::ldexp(std::fabs(v), -10) + std::ldexp(1.0, -14), i);
            }
            break;
        case Samples::U16:
            for (size_t i = 0; i < a.size() / 2 && !difference; ++i)
                difference = check(at(uint16_t{}, i, a), at(uint16_t{}, i, b), integral, i);
            break;
        case Samples::U8:
            for (size_t i = 0; i < a.size() && !difference; ++i)
                difference = check(a[i], b[i], integral, i);
            break;
        default:
            for (size_t i = 0; i < a.size() / 4 && !difference; ++i) {
                uint32_t u = at(uint32_t{}, i, a), v = at(uint32_t{}, i, b);
                if (kind == Samples::TenBitBig)
                    u = __builtin_bswap32(u), v = __builtin_bswap32(v);
                const size_t word = i % (cpu.lineBytes(p) / 4);
                for (int field = 0; field < 3 && !difference; ++field) {
                    if (kind == Samples::TenBitLittle && 6 * (word / 4) + kV210Pixels[word % 4][field] >= width)
                        continue;
                    difference = check(u >> 10 * field & 1023, v >> 10 * field & 1023, integral, 3 * i + field);
                }
            }
        }
        if (difference)
            return difference;
    }
    return std::nullopt;
}

template <class Kind>
class CallSequence {
public:
    using Host = decltype(Kind::host);
    using Call = typename Kind::Call;
    using Settled = typename Kind::Settled;

    explicit CallSequence(Dice& dice) : dice_(dice) {}

    void play()
    {
        // The input's length decides the sequence's; the bound keeps the slowest run to seconds.
        constexpr uint32_t kMostCalls = 64;
        initialize();
        run();
        for (uint32_t calls = 0; calls < kMostCalls && !dice_.exhausted() && developed_ <= kMostPixels; ++calls) {
            switch (dice_.below(8)) {
            case 0: initialize(); break;
            case 1: apply([](Host& host) { return host->deinitialize(), RESULT_OK; }); break;
            case 2: {
                const auto origin = ORIGIN{dice_.number(0, 3)};
                apply([=](Host& host) { return host->setOutputOrigin(origin); },
                      [=](Settled& settled) { settled.request.control.output_origin = origin; });
                break;
            }
            case 3: {
                const float intensity = dice_.real(1), blanking = dice_.real(1);
                apply([=](Host& host) { return host->setMarkerSetting(intensity, blanking); },
                      [=](Settled& settled) {
                          if (!settled.request.resizer)
                              settled.unknown = true;
                          else
                              settled.request.resizer->marker_intensity = intensity,
                              settled.request.resizer->blanking_level = blanking;
                      });
                break;
            }
            case 4: changeColor(); break;
            case 5: {
                const Setter setter = Kind::rollOwnSetter(dice_, decoderGain_, sharpness_);
                if (setter.call)
                    apply(setter.call, setter.settle);
                break;
            }
            default: run();
            }
        }
    }

private:
    using Setter = test::Setter<decltype(Settled::request), Call>;

    /// Calls both handles; a twin that answers otherwise is no longer one. What a call that succeeds does is settled
    /// by `settle`.
    void apply(const std::function<int(Host&)>& call, const std::function<void(Settled&)>& settle = nullptr)
    {
        const int result = call(main_.host);
        if (twinned_ && call(twin_.host) != result)
            untwin("a call answered otherwise on the CPU: " + main_.host.outcome(result));
        if (result == RESULT_OK && main_.host->isInitialized()) {
            if (settle)
                settle(settled_);
            else
                settled_.unknown = true;
            settledChanged_ = true;
        }
    }

    void untwin(const std::string& reason)
    {
        if (twinned_)
            untwinned_ = reason;
        twinned_ = false;
    }

    /// The tests' device, or one of the library's choosing, and where the pictures are. Images take only pictures of
    /// four floats a pixel, and others are mostly put in buffers.
    template <class Request>
    Placement rollPlacement(const Request& request)
    {
        Placement placement{dice_.below(4), dice_.oneOf({BUFFER_TYPE_HOST, BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER,
                                                         BUFFER_TYPE_GPU_IMAGE})};
        // Colour adjustment without a colour control has no format, and initialize refuses it.
        const VideoFormat format =
            request.color || std::is_same_v<Kind, Development> ? request.outputFormat() : VideoFormat::RgbF32;
        if (placement.output == BUFFER_TYPE_GPU_IMAGE && format != VideoFormat::RgbaF32 &&
            format != VideoFormat::BgraF32 && dice_.below(4) != 0)
            placement.output = BUFFER_TYPE_GPU_BUFFER;
        if constexpr (std::is_same_v<Kind, Adjustment>)
            placement.input = dice_.oneOf({BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER});
        return placement;
    }

    template <class Request>
    static Request placed(Request request, const Placement& placement)
    {
        request = request.onDevice();
        if (placement.context == 0) {
            request.control.opencl_context = nullptr;
        } else if (placement.context == 1) {
            request.control.opencl_device = nullptr;
            request.control.opencl_context = nullptr;
        }
        request.control.output_buffer_type = placement.output;
        if constexpr (std::is_same_v<Kind, Adjustment>)
            request.control.input_buffer_type = placement.input;
        return request;
    }

    void initialize()
    {
        // First, so that the shortest inputs steer it too, and drawn either way, so that an input means the same on the
        // CPU alone. Mostly the device, whose pictures are compared.
        const bool onDevice = dice_.below(4) != 0;
        Gain gain;
        bool large = false;
        const auto cpuRequest = Kind::roll(dice_, gain, large);
        const Placement placement = rollPlacement(cpuRequest);
        large = dice_.below(4) == 0 || large;
        const auto request = kMayUseDevice && onDevice ? placed(cpuRequest, placement) : cpuRequest;

        PlexaAttribute2 attribute{};
        const int queried = main_.host.getAttribute(request, attribute);
        const std::string reason = main_.host.error();
        const uint64_t memory = attribute.host_memory_usage + attribute.gpu_memory_usage;
        const uint64_t pixels =
            std::max(uint64_t{attribute.width[0]} * attribute.height[0], Kind::inputPixels(request));
        const bool device = request.control.device_mode == DEVICE_MODE_OPENCL;
        const Budget& budget = !large ? kUsual : device ? kLargeOnDevice : kLarge;
        if (queried == RESULT_OK && (memory > budget.memory || pixels > budget.pixels))
            return;

        const bool wasInitialized = main_.host->isInitialized();
        const int result = main_.host.initialize(request);
        // Buffers on a device need the device and the context of the caller's, which only initialize sees, and sees
        // before the last check of all: whether the picture covers a whole pixel.
        const bool lacksDevice =
            (request.control.output_buffer_type != BUFFER_TYPE_HOST || Kind::inputOnDevice(request)) &&
            (!request.control.opencl_context || request.control.device_mode != DEVICE_MODE_OPENCL);
        const bool coversNoPixel =
            queried == RESULT_INVALID_PARAMETER && reason.find("cover no whole pixel") != std::string::npos;
        require(wasInitialized                                                               ? result != RESULT_OK
                : (queried == RESULT_OK || coversNoPixel) && result == RESULT_INTERNAL_ERROR ? lacksDevice
                                                                                             : result == queried,
                "initialize and getAttribute disagree", main_.host.error());
        require(result != RESULT_INTERNAL_ERROR || reason == main_.host.error() || lacksDevice, "internal error",
                main_.host.error());
        if (result != RESULT_OK)
            return;
        request_ = request;
        pixels_ = pixels;
        settled_ = {request};
        settledChanged_ = false;

        // The device's own demosaics are simpler than the CPU's, and their pictures are not compared.
        // Nor are those that would take the CPU too long.
        twinned_ = device && !Kind::demosaicsSimply(request) && pixels <= Kind::affordableOnCpu(request);
        untwinned_ = !device                          ? "on the CPU"
                     : Kind::demosaicsSimply(request) ? "a simple demosaic"
                                                      : "too large for the CPU";
        if (twinned_) {
            twin_.host->deinitialize();
            if (twin_.host.initialize(cpuRequest) != RESULT_OK)
                untwin("the CPU refused it");
        }
        gain_ = cpuRequest.color ? gain.value() : 1;
        // The width of a v210 picture without the padding of its rows, which planar 4:2:2 does not have.
        pictureWidth_ = attribute.width[0];
        if (cpuRequest.color && cpuRequest.color->output_format == COLOR_FORMAT_V210) {
            auto planar = cpuRequest;
            planar.color->output_format = COLOR_FORMAT_YUV422_U16;
            PlexaAttribute2 unpadded{};
            if (twin_.host.getAttribute(planar, unpadded) != RESULT_OK)
                untwin("no width without padding");
            pictureWidth_ = unpadded.width[0];
        }
        decoderGain_ = 1, sharpness_ = 0;
        colorRequest_ = cpuRequest.color;
    }

    void changeColor()
    {
        const PlexaControlColorConv present = request_.color.value_or(PlexaControlColorConv{});
        Gain gain;
        PlexaControlColorConv color =
            rollColor(dice_, present.input_format, dice_.rarely() ? dice_.below(10) : present.output_format,
                      std::is_same_v<Kind, Development>, gain);
        // A grade mostly keeps the levels, and often changes the white balance.
        if (dice_.flag())
            rollGains(dice_, color, gain);
        if (dice_.below(4) != 0) {
            color.in_black = present.in_black, color.in_white = present.in_white;
            color.out_black = present.out_black, color.out_white = present.out_white;
        }
        const int result = main_.host->setParameter(&color);
        if (twinned_ && twin_.host->setParameter(&color) != result)
            untwin("a colour change answered otherwise on the CPU: " + main_.host.outcome(result));
        if (result != RESULT_OK)
            return;
        gain_ = gain.value(), colorRequest_ = color;
        // The stages ahead of the colour conversion keep the levels of initialize, and a log-to-linear stage its place
        // in the chain.
        settledChanged_ = true;
        const auto same = [&](const PlexaControlColorConv& a) {
            return a.in_black == color.in_black && a.in_white == color.in_white && a.out_black == color.out_black &&
                   a.out_white == color.out_white && a.log2lin_lut1d_enable == color.log2lin_lut1d_enable;
        };
        if (request_.color && same(*request_.color)) {
            settled_.request.color = color;
            settled_.calls.erase(Settled::kColor);
        } else {
            settled_.calls[Settled::kColor] = [=](Host& host) { return host->setParameter(&color); };
        }
    }

    /// The largest difference allowed between the device's picture and the CPU's, in units of the output's range.
    double tolerance(double& codes) const
    {
        const auto span = [](const PlexaControlColorConv& c) {
            return static_cast<double>(c.in_white) - static_cast<double>(c.in_black);
        };
        // The stages ahead of the colour conversion keep the input levels of initialize, in 16-bit codes on one
        // device and in floats on the other; levels that a change narrowed magnify that difference.
        double initialLevels = 1;
        if (colorRequest_ && request_.color)
            initialLevels = span(*request_.color) / span(*colorRequest_);
        double before = 1.0 / 65535 * std::max(initialLevels, 1.0);
        codes = 1;
        if constexpr (std::is_same_v<Kind, Development>) {
            const auto& control = request_.control;
            // As the tests of the interface allow a development, in floats of which 1 is white.
            double demosaic = control.debayer_quality == DEBAYER_HIGH_QUALITY ? 2.5e-4 : 1e-4;
            demosaic *= decoderGain_ * (1 + sharpness_) * Kind::matrixGain(settled_);
            constexpr double kWhite = 6023 - 512;
            codes = kWhite;
            if (colorRequest_) {
                const double narrowest =
                    std::min(span(*colorRequest_), request_.color ? span(*request_.color) : kWhite);
                demosaic *= narrowest > 0 ? std::max(kWhite / narrowest, 1.0) : INFINITY;
            }
            before += demosaic;
        }
        if (colorRequest_)
            codes = static_cast<double>(colorRequest_->out_white) - colorRequest_->out_black;
        // With a bicubic's overshoot, and the float arithmetic of the stages.
        return (1.5 * before + 4e-6) * gain_;
    }

    void run()
    {
        bool plausible = true;
        const std::optional<Picture> input =
            main_.host->isInitialized() ? Kind::input(dice_, request_, plausible) : std::nullopt;
        if (!input) {
            Picture nothing;
            require(main_.host.run(Picture(), nothing) != RESULT_OK, "nothing was accepted", "");
            return;
        }
        const uint32_t outputType = request_.control.output_buffer_type;
        const PlexaAttribute2& attribute = main_.host.attribute();
        // The images are of four floats a pixel; a format of other pixels cannot be handed in one.
        if (outputType == BUFFER_TYPE_GPU_IMAGE &&
            attribute.size[0] != uint64_t{16} * attribute.width[0] * attribute.height[0])
            return;
        const auto start = std::chrono::steady_clock::now();
        developed_ += twinned_ ? 2 * pixels_ : pixels_;
        Picture output;
        require(develop(main_, *input, output) == RESULT_OK, "a sound frame failed", main_.host.error());
        settledCompared_ = false;
        if (settledChanged_)
            compareSettled(*input, output);

        double codes = 1;
        const double allowed = tolerance(codes);
        const std::string unchecked = !twinned_                         ? untwinned_
                                      : !plausible                      ? "the input is no picture"
                                      : !(allowed <= kLargestTolerance) ? "the tolerance is loose"
                                                                        : "";
        if (unchecked.empty()) {
            Picture expected = twin_.host.blankOutput();
            require(twin_.host.run(*input, expected) == RESULT_OK, "a sound frame failed on the CPU",
                    twin_.host.error());
            const std::optional<std::string> difference = compare(output, expected, allowed, codes, pictureWidth_);
            require(!difference, "the device's picture differs from the CPU's",
                    difference.value_or("") + "; " + describe());
        }
        report(unchecked, allowed, std::chrono::steady_clock::now() - start);
    }

    /// A fresh handle brought to where the setters took this one must make its picture.
    void compareSettled(const Picture& input, const Picture& output)
    {
        settledChanged_ = false;
        if (settled_.unknown)
            return;
        fresh_.host->deinitialize();
        if (fresh_.host.initialize(settled_.request) != RESULT_OK)
            return;
        for (const auto& [slot, call] : settled_.calls) {
            if (call(fresh_.host) != RESULT_OK)
                return;
        }
        developed_ += pixels_;
        settledCompared_ = true;
        Picture expected;
        require(develop(fresh_, input, expected) == RESULT_OK, "a sound frame failed on a fresh handle",
                fresh_.host.error());
        double codes = 1;
        tolerance(codes);
        const std::optional<std::string> difference = compare(output, expected, kSettledTolerance, codes, pictureWidth_,
                                                              "the handle after setters", "a fresh one");
        require(!difference, "the picture after setters differs from a fresh handle's",
                difference.value_or("") + "; " + describe());
    }

    /// One frame or picture through `handle`, with the pictures where the request puts them.
    int develop(Kind& handle, const Picture& input, Picture& output)
    {
        output = handle.host.blankOutput();
        const uint32_t outputType = request_.control.output_buffer_type;
        if (outputType == BUFFER_TYPE_HOST)
            return runFrom(handle, input, output);
        DevicePicture planes(output, BufferType{outputType});
        const int result = runFrom(handle, input, planes);
        if (result == RESULT_OK)
            output = planes.download();
        return result;
    }

    template <class Output>
    int runFrom(Kind& handle, const Picture& input, Output& output)
    {
        if (Kind::inputOnDevice(request_)) {
            const DevicePicture planes(input);
            return handle.host.run(planes, output);
        }
        return handle.host.run(input, output);
    }

    /// The configuration and what the colour chain has.
    std::string describe() const
    {
        const auto& c = request_.control;
        std::string text = std::is_same_v<Kind, Development> ? "develop" : "adjust";
        char part[200];
        if constexpr (std::is_same_v<Kind, Development>) {
            std::snprintf(part, sizeof part, " group %u %ux%u quality %u", c.bitstream_group, c.image_size.width,
                          c.image_size.height, c.debayer_quality);
        } else {
            std::snprintf(part, sizeof part, " from %u", c.input_resolution);
        }
        text += part;
        std::snprintf(part, sizeof part, " mode %#x to %u, %u threads", c.process_mode, c.output_resolution,
                      c.number_of_threads);
        text += part;
        if (const auto& r = request_.resizer) {
            std::snprintf(part, sizeof part, " resized %ux%u to %ux%u desqueeze %u crop %u:%u marker %u:%u %u %g %g",
                          r->input_width, r->input_height, r->output_width, r->output_height, r->desqueeze_index,
                          r->crop_aspect_width, r->crop_aspect_height, r->marker_aspect_width, r->marker_aspect_height,
                          r->marker_thickness, r->marker_intensity, r->blanking_level);
            text += part;
        }
        if (colorRequest_) {
            const PlexaControlColorConv& color = *colorRequest_;
            std::snprintf(part, sizeof part, " colour %u %u/%u to %u %u/%u", color.input_format, color.in_black,
                          color.in_white, color.output_format, color.out_black, color.out_white);
            text += part;
            const std::pair<bool, const char*> stages[] = {{color.log2lin_lut1d_enable, "log2lin"},
                                                           {color.input_luty_enable, "luty"},
                                                           {color.input_lut1d_enable, "lut1d"},
                                                           {color.wb_gain_enable, "gains"},
                                                           {color.ict_matrix33_enable, "matrix"},
                                                           {color.lin2log_lut1d_enable, "lin2log"},
                                                           {color.ict_lut3d_enable, "cube"},
                                                           {color.ict_lut1d_enable, "lut1d"},
                                                           {color.asccdl_enable, "cdl"},
                                                           {color.oct_lut1d_enable, "lut1d"},
                                                           {color.oct_lut3d_enable, "cube"},
                                                           {color.hdr1_lut1d_enable, "lut1d"},
                                                           {color.hdr_luty_enable, "luty"},
                                                           {color.hdr2_lut1d_enable, "lut1d"}};
            for (const auto& [enabled, name] : stages)
                text += enabled ? std::string(" ") + name : "";
        }
        return text;
    }

    /// With FUZZ_REPORT set, says of each run whether its picture was compared with the CPU's, what it went through and
    /// how long it took.
    void report(const std::string& unchecked, double allowed, std::chrono::steady_clock::duration took) const
    {
        if (!kReportsRuns)
            return;
        std::string text = describe();
        char part[100];
        if (settledCompared_)
            text += " after setters like a fresh handle,";
        std::snprintf(part, sizeof part, " tolerance %.3g, %lld ms", allowed,
                      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        text += part;
        std::fprintf(stderr, "%s run %s%s: %s\n", request_.control.device_mode == DEVICE_MODE_OPENCL ? "device" : "cpu",
                     unchecked.empty() ? "compared" : "not compared, ", unchecked.c_str(), text.c_str());
    }

    /// A looser one says little.
    static constexpr double kLargestTolerance = 0.002;
    /// The same device and configuration may differ in the rounding of a few operations.
    static constexpr double kSettledTolerance = 1e-5;

    Dice& dice_;
    Kind main_, twin_, fresh_;
    bool twinned_ = false;
    std::string untwinned_;
    uint64_t pixels_ = 0, developed_ = 0;
    uint32_t pictureWidth_ = 0;
    Request<typename Kind::Control> request_;
    std::optional<PlexaControlColorConv> colorRequest_;
    double gain_ = 1, decoderGain_ = 1, sharpness_ = 0;
    Settled settled_;
    bool settledChanged_ = false, settledCompared_ = false;
};

} // namespace
} // namespace talvo_plexa::test

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    talvo_plexa::test::installClLayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvo_plexa::test;
    Dice dice({data, size});
    if (dice.below(3) != 0)
        CallSequence<Development>(dice).play();
    else
        CallSequence<Adjustment>(dice).play();
    return 0;
}

/// Now and then starts afresh from bytes of any value, long enough for a configuration and a few calls: most of them
/// draw plausible values, so that deep choices are reached from the first minute on.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    std::minstd_rand random(seed);
    if (size < 64 || random() % 16 == 0) {
        const size_t length = std::min<size_t>(maxSize, 64 + random() % 960);
        for (size_t i = 0; i < length; ++i)
            data[i] = static_cast<uint8_t>(random() >> 8);
        return length;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
