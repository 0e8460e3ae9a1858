// Fuzzes the control structures and the order of calls. Besides what the sanitizers find, it checks that
// `getAttribute` and `initialize` agree, and that a sound frame in sound buffers develops.
//
// With FUZZ_ON_DEVICE set in the environment, requests may also go to the OpenCL device.

#include "control/resolution.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/fuzz/require.h"

#include <bit>
#include <cstdlib>
#include <limits>

namespace talvo_plexa::test {
namespace {

/// Larger configurations are only asked about.
constexpr uint64_t kLargestMemory = 48 << 20, kLargestPixels = 1 << 19;
constexpr uint32_t kCurveSize = 65536, kLargestCube = 66;

/// Mostly plausible values, so that runs get past validation, and now and then any at all. Every one comes from the
/// fuzzer's bytes, so that a change to a byte changes one choice and a longer input steers a longer sequence. Past the
/// end, each choice is its first, plainest value.
class Dice {
public:
    explicit Dice(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool exhausted() const { return used_ == bytes_.size(); }

    bool flag() { return byte() & 1; }
    bool rarely() { return (byte() & 0x7F) == 0x5A; }
    uint32_t below(uint32_t limit) { return (limit <= 256 ? byte() : word()) % limit; }
    uint32_t number(uint32_t low, uint32_t high) { return rarely() ? word() : low + below(high - low + 1); }
    uint32_t oneOf(std::initializer_list<uint32_t> values)
    {
        return rarely() ? word() : values.begin()[byte() % values.size()];
    }
    float real(float usual) { return rarely() ? std::bit_cast<float>(word()) : usual * (1 - below(16) / 16.0f); }

private:
    uint32_t byte() { return used_ < bytes_.size() ? bytes_[used_++] : 0; }
    uint32_t word()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= byte() << shift;
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t used_ = 0;
};

/// A table that ends where its allocation does, and holds a few values that are no numbers.
float* table(size_t floats)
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

PlexaControlColorConv rollColor(Dice& dice, uint32_t inputFormat, uint32_t outputFormat)
{
    PlexaControlColorConv c = plainColor(COLOR_FORMAT{inputFormat}, COLOR_FORMAT{outputFormat});
    if (dice.flag()) {
        c.in_black = dice.number(0, 100), c.in_white = dice.number(0, 1200);
        c.out_black = dice.number(0, 100), c.out_white = dice.number(0, 1100);
    }
    const auto range = [&](bool& enable, float& low, float& high) {
        enable = true, low = dice.real(-0.1f), high = dice.real(2.0f);
    };
    const auto curve = [&] { return dice.rarely() ? nullptr : table(kCurveSize); };
#define CURVES(s)                                                                                                      \
    range(c.s##_enable, c.s##_in_min, c.s##_in_max), c.s##_table_r = curve(), c.s##_table_g = curve(),                 \
                                                     c.s##_table_b = curve()
#define LUMA(s) range(c.s##_enable, c.s##_in_min, c.s##_in_max), c.s##_table = curve()
#define CUBE(s)                                                                                                        \
    range(c.s##_enable, c.s##_in_min, c.s##_in_max),                                                                   \
        c.s##_size = dice.number(1, kLargestCube + 1),                                                                 \
        c.s##_table = table(4 * size_t{c.s##_size} * c.s##_size * c.s##_size)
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
        case 11:
            c.wb_gain_enable = true, c.wb_gain_r = dice.real(2), c.wb_gain_g = dice.real(2), c.wb_gain_b = dice.real(2);
            break;
        case 12:
            c.ict_matrix33_enable = true;
            for (float& term : c.ict_matrix33)
                term = dice.real(1);
            break;
        default:
            c.asccdl_enable = true;
            for (float* value : {&c.asccdl_norm, &c.slope_r, &c.slope_g, &c.slope_b, &c.offset_r, &c.offset_g,
                                 &c.offset_b, &c.power_r, &c.power_g, &c.power_b, &c.sat})
                *value = dice.real(2);
        }
    }
    return c;
}

uint32_t rollProcessMode(Dice& dice)
{
    const uint32_t matrix = dice.oneOf(
        {255, 255, 17, 17, 17, 1, 1, 254, 0, PROCESS_MODE_DECODER_OUTPUT, PROCESS_MODE_DECODER_OUTPUT_SHORT});
    return dice.flag() ? matrix | dice.below(1 << 10) << 16 : matrix;
}

uint32_t rollResolution(Dice& dice)
{
    return dice.oneOf({OUTPUT_REZ_FREE, OUTPUT_REZ_FREE, OUTPUT_REZ_FULL, OUTPUT_REZ_HALF, OUTPUT_REZ_QUATER,
                       OUTPUT_REZ_EIGHTH, OUTPUT_REZ_SIXTEENTH, OUTPUT_REZ_QK, OUTPUT_REZ_HKP, OUTPUT_REZ_HD_DSQ130,
                       OUTPUT_REZ_8K, OUTPUT_REZ_4K});
}

/// Fills what the two kinds of request share.
template <class Control>
Request<Control> completeRequest(Dice& dice, const Control& control)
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
    if (!dice.rarely())
        request.color = rollColor(dice, dice.oneOf({0, 1, 8, 9, 10, 11, 12, 13}), dice.number(0, 9));
    return request;
}

/// What differs between the two handles: their requests, their input, and the setters that only one has.
struct Development {
    using Control = PlexaControlEx3;
    Developer host;

    static DevelopRequest roll(Dice& dice)
    {
        Control c{.bitstream_group = dice.rarely() ? dice.number(0, 11) : BITSTREAM_YT41};
        c.image_size = {dice.flag() ? dice.number(1, 200) : 8 * dice.number(1, 25),
                        2 * dice.number(8, 300) + dice.rarely()};
        c.image_size.active_width = c.image_size.width - dice.number(0, 30);
        c.image_size.active_height = c.image_size.height - dice.number(0, 30);
        c.debayer_quality = dice.number(0, 1), c.white_balance_mode = dice.number(0, 3),
        c.output_format = dice.number(0, 3);
        c.kelvin = dice.number(0, 20000), c.wl_kelvin = dice.number(0, 20000), c.wl_weight = dice.real(1);
        DevelopRequest request = completeRequest(dice, c);
        if (dice.flag())
            request.color.reset();
        if (dice.flag() && request.control.output_resolution != OUTPUT_REZ_FREE)
            request.resizer.reset();
        return request;
    }

    static uint64_t inputPixels(const DevelopRequest& request)
    {
        return uint64_t{request.control.image_size.width} * request.control.image_size.height;
    }

    /// Empty when the encoder cannot make a frame for the request.
    static std::optional<Picture> input(Dice& dice, const DevelopRequest& request)
    {
        const ImageSizeInfo& size = request.control.image_size;
        if (request.control.bitstream_group != BITSTREAM_YT41 || size.height % 2 != 0)
            return std::nullopt;
        FrameFormat format = yt41(size.width, size.height, 1 + dice.flag());
        format.matrixTerms[dice.below(6)] = static_cast<int16_t>(dice.number(0, 200));
        const EncodedFrame frame = encodeFlat(format, 400 + dice.below(60000), 1000, 2000);
        // The headers alone are more than a tiny picture's frame may be.
        return frame.bytes.size() <= 4 * inputPixels(request) ? std::optional(Picture(frame.bytes)) : std::nullopt;
    }

    void callOwnSetter(Dice& dice)
    {
        const auto mode = [&] { return WHITE_BALANCE_MODE{dice.number(0, 3)}; };
        const auto kelvin = [&] { return dice.number(0, 20000); };
        const auto tint = [&] { return static_cast<int>(dice.number(0, 200) - 100); };
        switch (dice.below(5)) {
        case 0: host->setKelvin(kelvin(), mode()); break;
        case 1: host->setWhiteBalance(kelvin(), kelvin(), tint(), tint(), mode(), kelvin(), dice.real(1)); break;
        case 2: host->setWhiteBalanceGain(dice.flag(), dice.real(4), dice.real(4), dice.real(4)); break;
        case 3: host->setSharpness(static_cast<int>(dice.number(0, 800) - 300)); break;
        default: host->setProcessMode(rollProcessMode(dice));
        }
    }
};

struct Adjustment {
    using Control = ColorAdjControl2;
    Adjuster host;

    static AdjustRequest roll(Dice& dice)
    {
        return completeRequest(
            dice, Control{.input_resolution = dice.oneOf({OUTPUT_REZ_FREE, OUTPUT_REZ_FREE, OUTPUT_REZ_QK})});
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

    static std::optional<Picture> input(Dice& dice, const AdjustRequest& request)
    {
        Picture picture(toVideoFormat(COLOR_FORMAT{request.color->input_format}), inputSize(request).width,
                        inputSize(request).height);
        uint32_t state = dice.below(256);
        picture.fill<uint16_t>(
            [&](uint32_t, uint32_t, uint32_t) { return (state = state * 1664525 + 1013904223) >> 16; });
        return picture;
    }

    void callOwnSetter(Dice&) {}
};

template <class Kind>
class CallSequence : Kind {
public:
    explicit CallSequence(Dice& dice) : dice_(dice) {}

    void play()
    {
        // The input's length decides the sequence's; the bound keeps the slowest run to seconds.
        constexpr uint32_t kMostCalls = 64;
        initialize();
        run();
        for (uint32_t calls = 0; calls < kMostCalls && !dice_.exhausted(); ++calls) {
            switch (dice_.below(8)) {
            case 0: initialize(); break;
            case 1: host->deinitialize(); break;
            case 2: host->setOutputOrigin(ORIGIN{dice_.number(0, 3)}); break;
            case 3: host->setMarkerSetting(dice_.real(1), dice_.real(1)); break;
            case 4: changeColor(); break;
            case 5: Kind::callOwnSetter(dice_); break;
            default: run();
            }
        }
    }

private:
    using Kind::host;

    void initialize()
    {
        // First, so that the shortest inputs steer it too, and drawn either way, so that an input means the same on the
        // CPU alone.
        static const bool mayUseDevice = std::getenv("FUZZ_ON_DEVICE");
        const bool onDevice = dice_.flag();
        auto request = Kind::roll(dice_);
        if (mayUseDevice && onDevice)
            request = request.onDevice();
        PlexaAttribute2 attribute{};
        const int queried = host.getAttribute(request, attribute);
        const std::string reason = host.error();
        if (queried == RESULT_OK &&
            (attribute.host_memory_usage + attribute.gpu_memory_usage > kLargestMemory ||
             std::max(uint64_t{attribute.width[0]} * attribute.height[0], Kind::inputPixels(request)) > kLargestPixels))
            return;

        const bool wasInitialized = host->isInitialized();
        const int result = host.initialize(request);
        require(wasInitialized ? result != RESULT_OK : result == queried, "initialize and getAttribute disagree",
                host.error());
        require(result != RESULT_INTERNAL_ERROR || reason == host.error(), "internal error", host.error());
        if (result == RESULT_OK)
            request_ = request;
    }

    void changeColor()
    {
        const PlexaControlColorConv present = request_.color.value_or(PlexaControlColorConv{});
        const PlexaControlColorConv color =
            rollColor(dice_, present.input_format, dice_.rarely() ? dice_.below(10) : present.output_format);
        host->setParameter(&color);
    }

    void run()
    {
        const std::optional<Picture> input = host->isInitialized() ? Kind::input(dice_, request_) : std::nullopt;
        if (!input) {
            Picture nothing;
            require(host.run(Picture(), nothing) != RESULT_OK, "nothing was accepted", "");
            return;
        }
        Picture output = host.blankOutput();
        const int result = host.run(*input, output);
        require(result == RESULT_OK, "a sound frame failed", host.error());
    }

    Dice& dice_;
    Request<typename Kind::Control> request_;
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
