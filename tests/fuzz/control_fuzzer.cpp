// Fuzzes the control structures and the order of calls. Besides what the sanitizers find, it checks that
// `getAttribute` and `initialize` agree, that a sound frame in sound buffers develops, and that after setters a handle
// makes the picture of a fresh one that was initialised with their effect (and given the calls that no control says).
//
// With FUZZ_ON_DEVICE set in the environment, requests may also go to the OpenCL device, with their pictures in host
// memory or in OpenCL buffers and images. A sequence on the device then has a twin on the CPU, which gets the same
// calls from initialize on, refused or not, and must give the same answers, in code and text, but for the device's
// refusals of widths that the header states and of where its pictures lie: where both develop a frame, the two
// pictures must agree within what a device may differ by. Without, an input means the same and runs its sequence on
// the CPU alone.
//
// The draws are in control_draws, the twin's limits and tolerance in control_twin, and the model of setters in
// control_settled.

#include "tests/fuzz/control_draws.h"
#include "tests/fuzz/require.h"

#include <chrono>
#include <cstdlib>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace talvo_plexa::test {
namespace {

const bool kMayUseDevice = std::getenv("FUZZ_ON_DEVICE");
/// Set to have every run described on the standard error stream: whether the device's picture was compared with the
/// CPU's, and if not, why.
const bool kReportsRuns = std::getenv("FUZZ_REPORT");

struct Development {
    using Request = DevelopRequest;
    using Settled = DevelopSettled;
    Developer host;

    static Request roll(Dice& dice, Gain& gain, bool& large) { return rollDevelopment(dice, gain, large); }
    /// The input is made for the host, and copied to the device only when the request asks for it.
    static bool inputOnDevice(const Request&) { return false; }
};

struct Adjustment {
    using Request = AdjustRequest;
    using Settled = AdjustSettled;
    Adjuster host;

    static Request roll(Dice& dice, Gain& gain, bool& large) { return rollAdjustment(dice, gain, large); }
    static bool inputOnDevice(const Request& request)
    {
        return request.control.input_buffer_type == BUFFER_TYPE_GPU_BUFFER;
    }
};

template <class Kind>
class CallSequence {
public:
    using Host = decltype(Kind::host);
    using Request = typename Kind::Request;
    using Settled = typename Kind::Settled;
    static constexpr bool kDevelops = std::is_same_v<Kind, Development>;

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
                const typename Settled::Call call = [=](Host& host) {
                    return host->setMarkerSetting(intensity, blanking);
                };
                // A marker of a raster's own is said by no control.
                apply(call, [=](Settled& settled) {
                    if (!settled.request.resizer)
                        settled.replay(Settled::kMarker, call);
                    else
                        settled.request.resizer->marker_intensity = intensity,
                        settled.request.resizer->blanking_level = blanking;
                });
                break;
            }
            case 4: changeColor(); break;
            case 5:
                if constexpr (kDevelops) {
                    const Setter<Settled> setter = rollDevelopmentSetter(dice_, setterGains_);
                    apply(setter.call, setter.settle);
                }
                break;
            default: run();
            }
        }
    }

private:
    /// Calls both handles, which must answer alike. What a call that succeeds does is settled by `settle`.
    void apply(const typename Settled::Call& call, const std::function<void(Settled&)>& settle = nullptr)
    {
        const int result = callBoth(call);
        if (result == RESULT_OK && main_.host->isInitialized()) {
            require(settle != nullptr, "a call without a model succeeded", describe());
            settle(settled_);
            settledChanged_ = true;
        }
    }

    /// Calls the handle, and its twin while there is one; returns the handle's answer.
    int callBoth(const typename Settled::Call& call)
    {
        const int result = call(main_.host);
        if (twinned_) {
            const std::string device = main_.host.outcome(result);
            const int twinResult = call(twin_.host);
            const std::string cpu = twin_.host.outcome(twinResult);
            if (device != cpu)
                answeredOtherwise(device, cpu);
        }
        return result;
    }

    /// Only the device's width refusal that the header states, or its refusal of its own stripes, parts the twins, in
    /// code or text; any other is a finding.
    void answeredOtherwise(const std::string& device, const std::string& cpu)
    {
        require(isDeviceWidthRefusal(device) || isDeviceStripeRefusal(device), "a call answered otherwise on the CPU",
                "the device " + device + ", the CPU " + cpu + "; " + describe());
        twinned_ = false;
        untwinned_ = "the device refused its own width or stripes";
    }

    void initialize()
    {
        // First, so that the shortest inputs steer it too, and drawn either way, so that an input means the same on the
        // CPU alone. Mostly the device, whose pictures are compared.
        const bool onDevice = dice_.below(8) != 0;
        Gain gain;
        bool large = false;
        Request cpuRequest = Kind::roll(dice_, gain, large);
        // Colour adjustment without a colour control has no format, and initialize refuses it.
        const VideoFormat format = cpuRequest.color || kDevelops ? cpuRequest.outputFormat() : VideoFormat::RgbF32;
        const Placement placement = rollPlacement(dice_, format, !kDevelops);
        large = dice_.below(4) == 0 || large;
        // Runs whose pictures nobody compares are kept rare when they are large: on the CPU alone, and on the device
        // beyond what the CPU twins. The sequence ends after a frame or two of them.
        const bool largeAlone = dice_.below(16) == 0;
        const Request request = kMayUseDevice && onDevice ? placed(cpuRequest, placement) : cpuRequest;
        const bool device = request.control.device_mode == DEVICE_MODE_OPENCL;
        cpuRequest.control.device_mode = DEVICE_MODE_CPU;

        PlexaAttribute2 attribute{};
        const int queried = main_.host.getAttribute(request, attribute);
        const std::string reason = main_.host.error();
        // What the run takes; where the device refuses, what the twin would take.
        PlexaAttribute2 cost = attribute;
        const bool known = queried == RESULT_OK || (device && twin_.host.getAttribute(cpuRequest, cost) == RESULT_OK);
        if (!known)
            cost = {};
        const uint64_t memory = cost.host_memory_usage + cost.gpu_memory_usage;
        const uint64_t pixels = std::max(uint64_t{cost.width[0]} * cost.height[0], inputPixels(request));
        const bool affordable = pixels <= affordableOnCpu(request);
        const Budget& budget = !large ? kUsual : device ? kLargeOnDevice : kLarge;
        if (known && (memory > budget.memory || pixels > budget.pixels ||
                      (pixels > kUsual.pixels && (!device || !affordable) && !largeAlone)))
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
        if (wasInitialized)
            return;

        // The device's own demosaics are simpler than the CPU's, and their pictures are not compared.
        const bool twinnable = device && !demosaicsSimply(request) && affordable;
        twinned_ = twinnable && twin(cpuRequest, result, lacksDevice);
        untwinned_ = !device ? "on the CPU" : demosaicsSimply(request) ? "a simple demosaic" : "too large for the CPU";
        if (result != RESULT_OK) {
            if (kReportsRuns && twinned_)
                std::fprintf(stderr, "device initialize refused as the CPU did: %s\n", main_.host.error().c_str());
            return;
        }
        request_ = request;
        pixels_ = pixels;
        settled_ = Settled(request);
        settledChanged_ = false;
        colorGain_ = cpuRequest.color ? gain.value() : 1;
        setterGains_ = {};
        colorRequest_ = cpuRequest.color;

        // Sharpness is set on an initialised handle, often as soon as it is.
        if constexpr (kDevelops) {
            if (dice_.flag()) {
                const Setter<Settled> setter = rollSharpness(dice_, setterGains_);
                apply(setter.call, setter.settle);
            }
        }
    }

    /// Initialises the twin with `request` where the device answered `result`. The two must answer alike, in code and
    /// text, but for the device's width refusal that the header states, its refusal of its own stripes, and refusals of
    /// where the pictures lie, which only the device's request says. Returns whether the twin follows the device.
    bool twin(const Request& request, int result, bool lacksDevice)
    {
        twin_.host->deinitialize();
        const std::string device = main_.host.outcome(result);
        const std::string cpu = twin_.host.outcome(twin_.host.initialize(request));
        if (device == cpu)
            return true;
        require(result != RESULT_OK, "the CPU refused what the device took",
                cpu + "; " + describe(request, request.color, 0));
        if ((result == RESULT_INTERNAL_ERROR && lacksDevice) || isPlacementRefusal(device) ||
            isDeviceStripeRefusal(device))
            return false;
        require(isDeviceWidthRefusal(device), "initialize answered otherwise on the CPU",
                "the device " + device + ", the CPU " + cpu + "; " + describe(request, request.color, 0));
        if (kReportsRuns)
            std::fprintf(stderr, "device initialize refused a width as the header allows, the CPU %s: %s\n",
                         cpu.c_str(), describe(request, request.color, 0).c_str());
        return false;
    }

    void changeColor()
    {
        const PlexaControlColorConv present = request_.color.value_or(PlexaControlColorConv{});
        Gain gain;
        PlexaControlColorConv color = rollColor(
            dice_, present.input_format, dice_.rarely() ? dice_.below(10) : present.output_format, kDevelops, gain);
        // A grade mostly keeps the levels, and often changes the white balance.
        if (dice_.flag())
            rollGains(dice_, color, gain);
        if (dice_.below(4) != 0) {
            color.in_black = present.in_black, color.in_white = present.in_white;
            color.out_black = present.out_black, color.out_white = present.out_white;
        }
        const typename Settled::Call call = [=](Host& host) { return host->setParameter(&color); };
        if (callBoth(call) != RESULT_OK)
            return;
        colorGain_ = gain.value(), colorRequest_ = color;
        // The stages ahead of the colour conversion keep the levels of initialize, and a log-to-linear stage its place
        // in the chain.
        settledChanged_ = true;
        const auto same = [&](const PlexaControlColorConv& a) {
            return a.in_black == color.in_black && a.in_white == color.in_white && a.out_black == color.out_black &&
                   a.out_white == color.out_white && a.log2lin_lut1d_enable == color.log2lin_lut1d_enable;
        };
        if (request_.color && same(*request_.color)) {
            settled_.request.color = color;
            settled_.forget(Settled::kColor);
        } else {
            settled_.replay(Settled::kColor, call);
        }
    }

    Allowance allowance(const SampleRange& input) const
    {
        if constexpr (kDevelops)
            return tolerance(request_, colorRequest_, colorGain_, setterGains_, settled_);
        else
            return tolerance(request_, colorRequest_, colorGain_, input);
    }

    void run()
    {
        bool plausible = true;
        SampleRange range;
        const std::optional<Picture> input =
            main_.host->isInitialized() ? rollInput(dice_, request_, plausible, range) : std::nullopt;
        if (!input) {
            Picture nothing;
            require(main_.host.run(Picture(), nothing) != RESULT_OK, "nothing was accepted", "");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const Allowance allowed = allowance(range);
        const PlexaAttribute2& attribute = main_.host.attribute();
        // The images are of four floats a pixel; a format of other pixels cannot be handed in one.
        if (request_.control.output_buffer_type == BUFFER_TYPE_GPU_IMAGE &&
            attribute.size[0] != uint64_t{16} * attribute.width[0] * attribute.height[0]) {
            report("an image cannot hold the format", allowed.tolerance, std::chrono::steady_clock::duration{});
            return;
        }
        developed_ += twinned_ ? 2 * pixels_ : pixels_;
        Picture output;
        require(develop(main_, *input, output) == RESULT_OK, "a sound frame failed", main_.host.error());
        settledCompared_ = false;
        if (settledChanged_)
            compareSettled(*input, output, allowed);

        const std::string unchecked = !twinned_                                   ? untwinned_
                                      : !plausible                                ? "the input is no picture"
                                      : !(allowed.tolerance <= kLargestTolerance) ? "the tolerance is loose"
                                                                                  : "";
        if (unchecked.empty()) {
            Picture expected = twin_.host.blankOutput();
            require(twin_.host.run(*input, expected) == RESULT_OK, "a sound frame failed on the CPU",
                    twin_.host.error());
            const std::optional<std::string> difference =
                findDifference(output, expected, allowed, "the device", "the CPU");
            require(!difference, "the device's picture differs from the CPU's",
                    difference.value_or("") + "; " + describe());
        }
        report(unchecked, allowed.tolerance, std::chrono::steady_clock::now() - start);
    }

    /// A fresh handle brought to where the setters took this one must make its picture. Both follow the same path, so
    /// any refusal on the way is a finding.
    void compareSettled(const Picture& input, const Picture& output, Allowance allowed)
    {
        settledChanged_ = false;
        fresh_.host->deinitialize();
        const int initialized = fresh_.host.initialize(settled_.request);
        require(initialized == RESULT_OK, "a fresh handle refused what the setters settled on",
                fresh_.host.outcome(initialized) + "; " + describe());
        for (const auto& [slot, call] : settled_.calls()) {
            const int result = call(fresh_.host);
            require(result == RESULT_OK, "a fresh handle refused a call that the handle took",
                    "slot " + std::to_string(slot) + ": " + fresh_.host.outcome(result) + "; " + describe());
        }
        developed_ += pixels_;
        settledCompared_ = true;
        Picture expected;
        require(develop(fresh_, input, expected) == RESULT_OK, "a sound frame failed on a fresh handle",
                fresh_.host.error());
        allowed.tolerance = kSettledTolerance;
        const std::optional<std::string> difference =
            findDifference(output, expected, allowed, "the handle after setters", "a fresh one");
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
    std::string describe() const { return describe(request_, colorRequest_, settled_.sharpness); }

    static std::string describe(const Request& request, const std::optional<PlexaControlColorConv>& colorRequest,
                                int sharpness)
    {
        const auto& c = request.control;
        std::string text = kDevelops ? "develop" : "adjust";
        char part[200];
        if constexpr (kDevelops) {
            std::snprintf(part, sizeof part, " group %u %ux%u quality %u", c.bitstream_group, c.image_size.width,
                          c.image_size.height, c.debayer_quality);
        } else {
            std::snprintf(part, sizeof part, " from %u", c.input_resolution);
        }
        text += part;
        std::snprintf(part, sizeof part, " mode %#x to %u, %u threads, output in %u", c.process_mode,
                      c.output_resolution, c.number_of_threads, c.output_buffer_type);
        text += part;
        if (const auto& r = request.resizer) {
            std::snprintf(part, sizeof part, " resized %ux%u to %ux%u desqueeze %u crop %u:%u marker %u:%u %u %g %g",
                          r->input_width, r->input_height, r->output_width, r->output_height, r->desqueeze_index,
                          r->crop_aspect_width, r->crop_aspect_height, r->marker_aspect_width, r->marker_aspect_height,
                          r->marker_thickness, r->marker_intensity, r->blanking_level);
            text += part;
        }
        if (colorRequest) {
            const PlexaControlColorConv& color = *colorRequest;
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
        if (sharpness != 0)
            text += " sharpness " + std::to_string(sharpness);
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

    Dice& dice_;
    Kind main_, twin_, fresh_;
    bool twinned_ = false;
    std::string untwinned_;
    uint64_t pixels_ = 0, developed_ = 0;
    Request request_;
    std::optional<PlexaControlColorConv> colorRequest_;
    double colorGain_ = 1;
    SetterGains setterGains_;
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
    if (dice.flag())
        CallSequence<Development>(dice).play();
    else
        CallSequence<Adjustment>(dice).play();
    return 0;
}

/// Now and then starts afresh from bytes of any value, long enough for a configuration and a few calls: most of them
/// draw plausible values, so that deep choices are reached from the first minute on. As often, changes one of the
/// first bytes, which choose the kind of sequence, the device and the formats, so that the calls that follow meet
/// every configuration.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    constexpr size_t kHead = 16;
    std::minstd_rand random(seed);
    const uint32_t choice = random() % 8;
    if (size < 64 || choice == 0) {
        const size_t length = std::min<size_t>(maxSize, 64 + random() % 960);
        for (size_t i = 0; i < length; ++i)
            data[i] = static_cast<uint8_t>(random() >> 8);
        return length;
    }
    if (choice == 1) {
        data[random() % kHead] = static_cast<uint8_t>(random() >> 8);
        return size;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
