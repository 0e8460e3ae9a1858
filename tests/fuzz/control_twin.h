// The control fuzzer's twin on the CPU: which device runs it can follow, which of their answers it may give otherwise,
// and how far the device's picture may part from its own.
#pragma once

#include "tests/fuzz/control_settled.h"
#include "tests/support/picture_compare.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace talvo_plexa::test {

/// What a configuration may cost, in memory and in the pixels of its input or output, whichever has more. Larger ones
/// are only asked about, unless the input asks for a large one: the fixed-ratio resizers' rasters and the legacy
/// cameras' whole frames need those. Under the sanitizers a pixel costs the CPU about a microsecond, and the device
/// less; the CPU twins what the large budget allows, and the device alone now and then takes more.
struct Budget {
    uint64_t memory, pixels;
};
constexpr Budget kUsual{48 << 20, 1 << 19}, kLarge{160 << 20, 5 << 19}, kLargeOnDevice{320 << 20, 9 << 20};
/// What the frames of one input may have in all, so that the slowest input takes seconds.
constexpr uint64_t kMostPixels = 3 << 20;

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

/// What the setters of a sequence did that magnifies a difference: the largest white-balance gain and the strongest
/// sharpness, as |strength| / 100.
struct SetterGains {
    double decoder = 1, sharpness = 0;
};

/// The lowest and the highest sample of an adjustment's input, on the scale of its levels: R10K's and ARGB's codes
/// stand for the levels from 64 to 940. For float input, the values.
struct SampleRange {
    double low = 0, high = 1;
};

/// The largest difference allowed between the device's picture and the CPU's, for the request of initialize, the colour
/// chain now in force and the gain bound of that chain.
Allowance tolerance(const DevelopRequest& initial, const std::optional<PlexaControlColorConv>& color, double colorGain,
                    const SetterGains& setters, const DevelopSettled& settled);
/// For an adjustment, also the range of its input's samples, whose magnitude the float arithmetic rounds in proportion
/// to.
Allowance tolerance(const AdjustRequest& initial, const std::optional<PlexaControlColorConv>& color, double colorGain,
                    const SampleRange& input);

/// A looser tolerance says little.
constexpr double kLargestTolerance = 0.002;
/// The same device and configuration may differ in the rounding of a few operations.
constexpr double kSettledTolerance = 1e-5;

/// The device's own demosaics, which are simpler than the CPU's, and not compared with them.
bool demosaicsSimply(const DevelopRequest& request);
inline bool demosaicsSimply(const AdjustRequest&)
{
    return false;
}

/// The most pixels that the CPU twins.
uint64_t affordableOnCpu(const DevelopRequest& request);
uint64_t affordableOnCpu(const AdjustRequest& request);

/// Whether a device's answer, an outcome ("0" or a code and its text), is the refusal that the header states: the
/// device converts YCbCr and packed input four pixels at a time, and refuses some uses of them at a width that is no
/// multiple of 4. The CPU may take the request, or refuse it at a check that the device's chain does not reach.
bool isDeviceWidthRefusal(const std::string& device);

/// Whether a device's answer refuses its stripes as too large. Its stripes are of its own height (shifted as the
/// process mode's tuning bits ask), taller than the CPU's, so the CPU may take the request or name other lines.
bool isDeviceStripeRefusal(const std::string& device);

/// Whether a device's answer refuses where its pictures lie: buffers of no type, or on a device without the device and
/// context that they need. The CPU's request keeps its pictures in host memory.
bool isPlacementRefusal(const std::string& device);

} // namespace talvo_plexa::test
