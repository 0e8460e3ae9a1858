// The colour module on the CPU, on 4096 x 2160 frames in the caller's memory.
#include "bench/throughput.h"
#include "colorconv/color_conv.h"
#include "tests/colorconv/color_model.h"
#include "tests/support/test_chain.h"

#include <cmath>

namespace talvo_plexa::bench {
namespace {

using enum VideoFormat;
using test::Picture;

constexpr uint32_t kWidth = 4096, kHeight = 2160;
constexpr uint32_t kCurveSize = 65536, kCubeEdge = 33;

/// Like a photograph to a table's cache: smooth colours over the whole range, with a few percent of grain.
Picture makeFrame(VideoFormat format)
{
    // The two sines and the constant stay between 0.01 and 0.95: 0.48 - 0.35 - 0.12 at the lowest,
    // 0.48 + 0.35 + 0.12 at the highest. The noise comes on top. The channel number changes the
    // period of the second sine, so the channels differ.
    const auto value = [](uint32_t c, uint32_t x, uint32_t y) {
        return 0.48 + 0.35 * std::sin(x / 61.0 + y / 47.0) + 0.12 * std::sin(x / (17.0 + 6 * c) - y / 29.0) +
               0.04 * Picture::noise(c, x, y);
    };
    if (format == RgbF32)
        return Picture(format, kWidth, kHeight).fill<float>(value);
    // Formats other than RgbF32 get the same scene as 16-bit samples, so 0.48 becomes about 31457.
    return Picture(format, kWidth, kHeight).fill<uint16_t>([&](auto... place) { return 65535 * value(place...); });
}

template <class Param>
void measure(benchmark::State& state, ColorConvKind kind, VideoFormat format, Param param)
{
    // `param` is a copy, so the thread count can be set here. Table pointers inside it still refer
    // to the caller's memory, which has to outlive this call.
    param.num_threads = threadCount(state);
    const Picture input = makeFrame(format);
    Picture output;
    test::TestChain chain(input, {.copyInput = false});
    chain.add("ColorConv", createColorConv(kind), BufferType::Host, param);
    // A status other than Ok makes `measureFrames` report an error in place of a rate.
    measureFrames(state, kWidth * kHeight, [&] { return chain.run(input, output) == ModuleStatus::Ok; });
}

// One bit for each stage, so that they can be combined with |: the chain of all four is 1 + 2 + 4
// + 8 = 15.
enum Stage { kCurve = 1, kMatrix = 2, kCube = 4, kCdl = 8 };

void stages(benchmark::State& state, int enabled)
{
    std::vector<float> curve(kCurveSize);
    // Dividing by the size less one puts the last entry, 65535, at exactly 1, which is the upper
    // end of the input range given below.
    for (uint32_t i = 0; i < kCurveSize; ++i)
        curve[i] = std::pow(static_cast<float>(i) / (kCurveSize - 1), 0.45f);
    // The 33 * 33 * 33 = 35937 entries form a single row, so the pointer to its start covers the
    // whole table without gaps between rows.
    Picture cube(RgbaF32, kCubeEdge * kCubeEdge * kCubeEdge, 1);
    cube.fillWithNoise<float>(0, 1);

    const test::TestLook look;
    // `all` is merely a source for the matrix and the CDL. What is measured starts as a plain
    // block and gains the enabled stages one by one.
    const ColorConvAdjustmentParam all = look.adjustment(RgbF32, RgbF32);
    ColorConvAdjustmentParam param = test::plainParam(RgbF32, RgbF32);
    if (enabled & kCurve)
        param.input_lut1d = {true, curve.data(), nullptr, nullptr, kCurveSize, 0.0f, 1.0f};
    if (enabled & kMatrix)
        param.ict_matrix33 = all.ict_matrix33;
    if (enabled & kCube)
        param.ict_lut3d = {true, cube.row<float>(0, 0), kCubeEdge, 0.0f, 1.0f};
    if (enabled & kCdl)
        param.asccdl = all.asccdl;
    // The block holds bare pointers into `curve` and `cube`. Both are locals of this function, and
    // the measurement ends before they go.
    measure(state, ColorConvKind::Adjustment, RgbF32, param);
}
BENCHMARK_CAPTURE(stages, matrix, kMatrix)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(stages, curve, kCurve)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(stages, cube, kCube)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(stages, cdl, kCdl)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(stages, chain, kCurve | kMatrix | kCube | kCdl)->Apply(oneAndEightThreads);

void formats(benchmark::State& state, VideoFormat input, VideoFormat output)
{
    // The block is the plain one that `stages` starts from, with none of the four stages added, so
    // what varies between these runs is the pair of formats.
    measure(state, ColorConvKind::Adjustment, input, test::plainParam(input, output));
}
BENCHMARK_CAPTURE(formats, v210_to_f32, V210, RgbF32)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(formats, yuv422_to_bgra8, Yuv422U16, Bgra8)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(formats, f32_to_f16, RgbF32, RgbF16)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(formats, f32_to_yuv444, RgbF32, Yuv444U16)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(formats, u16_to_r210, RgbU16, R210)->Apply(oneAndEightThreads);

void development(benchmark::State& state, VideoFormat output, bool colorOpt)
{
    const test::TestLook look;
    ColorConvDevelopmentParam param = look.development(RgbF32, output);
    // Both tables are switched together, so u16 and u16_color_opt differ by the pair and not by
    // either one alone.
    param.copt_lut1d.enable = param.copt_lut3d.enable = colorOpt;
    measure(state, ColorConvKind::Development, RgbF32, param);
}
BENCHMARK_CAPTURE(development, u16, RgbU16, false)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(development, u16_packed, RgbU16Packed, false)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(development, u16_color_opt, RgbU16, true)->Apply(oneAndEightThreads);

} // namespace
} // namespace talvo_plexa::bench
