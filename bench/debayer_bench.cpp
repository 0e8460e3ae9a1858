// The CPU debayer on a noisy 4K mosaic, in stripes of 64 rows. Rates count the mosaic's pixels.
#include "bench/throughput.h"
#include "debayer/cpu/cpu_debayer.h"
#include "tests/support/picture.h"

namespace talvo_plexa::bench {
namespace {

constexpr uint32_t kWidth = 4096;
// A multiple of the stripe height, 34 * 64, so every stripe is full. With 2160 rows the division
// below would give 33 stripes and drop the last 48 rows.
constexpr uint32_t kHeight = 2176;
constexpr uint32_t kStripeRows = 64;
constexpr uint32_t kStripes = kHeight / kStripeRows;

/// A stripe of `picture`, at first its top one.
FixedVideoBuffer stripeOf(test::Picture& picture, uint32_t stripes)
{
    // The buffer borrows the picture's memory, so the picture has to outlive it. Just the plane
    // sizes are divided; the other fields of the descriptor stay those of the whole picture.
    FixedVideoBuffer buffer;
    buffer.desc = picture.desc();
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        buffer.desc.plane[p].size /= stripes;
        buffer.planes[p] = {picture.bytes(p).data(), buffer.desc.plane[p].size, 0};
    }
    return buffer;
}

/// As in a chain, every output stripe goes to the same memory.
void demosaic(benchmark::State& state, VideoFormat format, DebayerMode mode, ToneCurve curve, InstructionSet set)
{
    test::Picture mosaic(format, kWidth, kHeight);
    // A ramp from 600 at the left edge to 4695 at the right, with noise on top.
    mosaic.fill<uint16_t>(
        [](uint32_t p, uint32_t x, uint32_t y) { return 600 + x + 200 * test::Picture::noise(p, x, y); });
    // Double resolution doubles both directions: a stripe of 4096 x 64 becomes 8192 x 128.
    const uint32_t scale = mode == DebayerMode::DoubleResolution ? 2 : 1;
    test::Picture output(VideoFormat::RgbF32, kWidth * scale, kStripeRows * scale);
    FixedVideoBuffer src = stripeOf(mosaic, kStripes), dst = stripeOf(output, 1);
    // The destination has memory for one stripe and not for the frame; this flag marks it so.
    dst.stripeLocal = true;

    // A named object that lives to the end of the function, so the limit covers the initialisation
    // as well as the frames.
    const InstructionSetLimit limit(set);
    const CommonParam common{.srcDesc = src.desc};
    const DebayerModuleParam param{.mode = mode, .threads = threadCount(state), .sub = curve};
    CpuDebayer module;
    if (module.initialize(&common, &param) != ModuleStatus::Ok)
        return state.SkipWithError("initialisation failed");

    // One timed call is a whole frame: the null parameter block, 34 stripes from top to bottom,
    // then a call without a source.
    measureFrames(state, double{kWidth} * kHeight, [&] {
        bool succeeded = module.setParam(nullptr) == ModuleStatus::Ok;
        for (uint32_t i = 0; i < kStripes; ++i) {
            // The offset is set anew and not advanced, so stripe 0 of the next frame is back at
            // the top. Stripe 3 starts three stripe sizes into its plane.
            for (uint32_t p = 0; p < kMaxPlanes; ++p)
                src.setDataOffset(p, i * src.getDataSize(p));
            // With &= the remaining stripes still run after a failure, but the frame counts as
            // failed.
            succeeded &= module.process(nullptr, &src, &dst) == ModuleStatus::Ok;
        }
        // The closing call without a source belongs to the frame and so to its time. It is left
        // out once a stripe has failed.
        return succeeded && module.process(nullptr, nullptr, &dst) == ModuleStatus::Ok;
    });
}

// The arguments are bare enumerators, and the instruction set is joined to the name:
// single_standard with Sse2 is reported as single_standard_Sse2.
#define DEMOSAIC(name, format, mode, curve, set)                                                                       \
    BENCHMARK_CAPTURE(demosaic, name##_##set, VideoFormat::format, DebayerMode::mode, ToneCurve::curve,                \
                      InstructionSet::set)                                                                             \
        ->Apply(oneAndEightThreads)

DEMOSAIC(single_standard, SingleBayerU16, Standard, Linear, Sse2);
DEMOSAIC(single_standard, SingleBayerU16, Standard, Linear, Ssse3);
DEMOSAIC(single_high, SingleBayerU16, HighQuality, Logarithmic, Sse2);
DEMOSAIC(single_high, SingleBayerU16, HighQuality, Logarithmic, Ssse3);
DEMOSAIC(double_standard, DoubleBayerU16, Standard, Linear, Sse2);
DEMOSAIC(double_standard, DoubleBayerU16, Standard, Linear, Ssse3);
DEMOSAIC(double_high, DoubleBayerU16, HighQuality, Power, Sse2);
DEMOSAIC(double_high, DoubleBayerU16, HighQuality, Power, Ssse3);
DEMOSAIC(double_resolution, DoubleBayerU16, DoubleResolution, Linear, Sse2);

} // namespace
} // namespace talvo_plexa::bench
