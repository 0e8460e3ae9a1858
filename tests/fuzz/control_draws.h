// The control fuzzer's draws: controls, pictures and setters from the fuzzer's bytes.
#pragma once

#include "control/size.h"
#include "tests/fuzz/control_settled.h"
#include "tests/fuzz/control_twin.h"

#include <bit>
#include <initializer_list>
#include <optional>
#include <span>

namespace talvo_plexa::test {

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

/// A colour chain of up to three stages for formats `inputFormat` and `outputFormat`, with its gain bound in `gain`.
/// `development` puts the input levels on the camera's scale.
PlexaControlColorConv rollColor(Dice& dice, uint32_t inputFormat, uint32_t outputFormat, bool development, Gain& gain);
/// White-balance gains of up to 2, or of any values.
void rollGains(Dice& dice, PlexaControlColorConv& c, Gain& gain);
uint32_t rollProcessMode(Dice& dice);

/// A request of initialize, and the gain bound of its colour chain. `large` tells that it needs the large budget.
DevelopRequest rollDevelopment(Dice& dice, Gain& gain, bool& large);
AdjustRequest rollAdjustment(Dice& dice, Gain& gain, bool& large);

/// The pixels of the frame or picture that a request takes in.
uint64_t inputPixels(const DevelopRequest& request);
uint64_t inputPixels(const AdjustRequest& request);
Size inputSize(const AdjustRequest& request);

/// A frame or picture for an initialised request; empty when the encoder cannot make one. `plausible` tells whether
/// it is a picture that two devices' results can be compared on.
/// For an adjustment, `range` tells where its samples lie.
std::optional<Picture> rollInput(Dice& dice, const DevelopRequest& request, bool& plausible, SampleRange& range);
std::optional<Picture> rollInput(Dice& dice, const AdjustRequest& request, bool& plausible, SampleRange& range);

/// A setter of development alone, with what it may magnify.
Setter<DevelopSettled> rollDevelopmentSetter(Dice& dice, SetterGains& gains);
/// Sharpness, mostly of a moderate strength other than 0.
Setter<DevelopSettled> rollSharpness(Dice& dice, SetterGains& gains);

/// How a request on the device reaches it, drawn also for the CPU so that an input means the same there.
struct Placement {
    uint32_t context;   ///< 0: the library makes its own; 1: it also picks the device; else the tests' own.
    uint32_t output;    ///< A BUFFER_TYPE.
    uint32_t input = 0; ///< Colour adjustment.
};

/// Images take only pictures of four floats a pixel, and buffers on the device mostly the tests' own context.
Placement rollPlacement(Dice& dice, VideoFormat output, bool adjustment);

template <class Request>
Request placed(Request request, const Placement& placement)
{
    request = request.onDevice();
    if (placement.context == 0) {
        request.control.opencl_context = nullptr;
    } else if (placement.context == 1) {
        request.control.opencl_device = nullptr;
        request.control.opencl_context = nullptr;
    }
    request.control.output_buffer_type = placement.output;
    if constexpr (std::is_same_v<Request, AdjustRequest>)
        request.control.input_buffer_type = placement.input;
    return request;
}

} // namespace talvo_plexa::test
