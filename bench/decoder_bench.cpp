// Decoding a noisy 4K frame of about 3 bits a sample. Pixels are those of the mosaic at every decode level.
#include "bench/throughput.h"
#include "pipeline/cpu_features.h"
#include "tests/decoder/decoder_rig.h"

namespace talvo_plexa::bench {
namespace {

/// Decoder output has stripes of 256 lines, a development on the CPU of 64.
void decode(benchmark::State& state, const test::FrameFormat& format, uint32_t linesPerCall = 256,
            InstructionSet widest = InstructionSet::Avx)
{
    // Declared before the rig and alive to the end, so that the limit holds while the decoder is
    // set up and while it runs.
    const InstructionSetLimit limit(widest);
    const test::EncodedFrame frame = test::encodeNoisy(format);
    const double pixels = frame.format.width * frame.format.height;

    // The parameters follow the encoded frame; the fields set below have to be in place before the
    // rig is built from them.
    DecoderParam param = test::decoderParam(frame);
    param.threads = threadCount(state);
    param.linesPerCall = linesPerCall;
    param.hfrSelect = false;
    test::DecoderRig rig(param);
    // Starts empty. What the first decode has to allocate falls into the warm-up call, which is
    // not timed.
    test::Picture output;
    measureFrames(state, pixels, [&] { return rig.decode(frame.bytes, output) == ModuleStatus::Ok; });
    // Compressed size over mosaic pixels: 3317760 bytes for 4096 x 2160 pixels would be 3 bits
    // each.
    state.counters["bits/px"] = 8 * static_cast<double>(frame.bytes.size()) / pixels;
}

constexpr test::FrameFormat kRaw{KB7RAW_BITSTREAM};
constexpr test::FrameFormat kZelt1{.type = KB7_ZELT_BITSTREAM_4K, .zeltVersion = 1};
constexpr test::FrameFormat kZelt2{.type = KB7_ZELT_BITSTREAM_4K, .zeltVersion = 2};
constexpr test::FrameFormat kZelt1Half{.type = KB7_ZELT_BITSTREAM_4K, .planesLevel = 1};

BENCHMARK_CAPTURE(decode, raw, kRaw)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(decode, zelt1, kZelt1)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(decode, zelt2, kZelt2)->Apply(oneAndEightThreads);
// The same frames as raw and zelt1, so the difference shows the cost of shorter calls.
BENCHMARK_CAPTURE(decode, raw_64_lines, kRaw, 64)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(decode, zelt1_64_lines, kZelt1, 64)->Apply(oneAndEightThreads);
// Compare with zelt1_64_lines, which has the same lines per call, and not with zelt1.
BENCHMARK_CAPTURE(decode, zelt1_half_size, kZelt1Half, 64)->Apply(oneAndEightThreads);
// The 256 repeats the default, since the instruction set comes after it. Just the instruction set
// differs from zelt1.
BENCHMARK_CAPTURE(decode, zelt1_sse2, kZelt1, 256, InstructionSet::Sse2)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(decode, raw_double_bayer, {KA9RAW_BITSTREAM})->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(decode, raw_high_frame_rate, {KA9RAW_BITSTREAM_HFR})->Apply(oneAndEightThreads);

} // namespace
} // namespace talvo_plexa::bench
