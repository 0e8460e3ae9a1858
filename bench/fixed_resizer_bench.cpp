// "CpuResizer" between whole frames in memory. Rates are in source pixels.
#include "bench/throughput.h"
#include "resize/resizer.h"
#include "tests/support/test_chain.h"

#include <cmath>

namespace talvo_plexa::bench {
namespace {

using test::Picture;

/// Gradients, hard edges and sensor noise.
double scene(uint32_t plane, uint32_t x, uint32_t y)
{
    // Integer division makes the noise constant over blocks of 150 x 110 pixels, which gives the
    // hard edges: columns 150 to 299 share one value, and column 300 starts the next.
    const double patch = Picture::noise(plane, x / 150, y / 110);
    return 0.7 * patch + 0.1 * std::sin(0.05 * x + 0.03 * y) + 0.02 * Picture::noise(plane, x, y);
}

/// Peaks everywhere, so that the ringing clamp never takes its short cut.
double harshNoise(uint32_t plane, uint32_t x, uint32_t y)
{
    // The factor is 200 times that of the fine noise in `scene`, and there is no smooth part
    // beneath it.
    return 4 * Picture::noise(plane, x, y);
}

// `decltype(scene)` is a function type, which as a parameter becomes a pointer, so any picture
// passed here needs exactly the signature of `scene`.
void cpuResizer(benchmark::State& state, uint32_t pattern, uint32_t width, uint32_t height, decltype(scene) picture)
{
    Picture input(VideoFormat::RgbF32, width, height), output;
    input.fill<float>(picture);
    test::TestChain chain(input, {.copyInput = false});
    chain.add("CpuResizer", createCpuResizer(), BufferType::Host,
              ResizerParam{.proc_pattern = pattern, .threads = threadCount(state)});
    // The leading 1.0 makes the product a double. The size of the output does not enter into the
    // rate.
    measureFrames(state, 1.0 * width * height, [&] { return chain.run(input, output) == ModuleStatus::Ok; });
}

BENCHMARK_CAPTURE(cpuResizer, 4k_to_2k, 8, 4096, 2160, scene)->Apply(oneAndEightThreads);
// Differs from the run above in the picture alone, so the gap between the two is the cost of the
// content.
BENCHMARK_CAPTURE(cpuResizer, 4k_to_2k_harsh, 8, 4096, 2160, harshNoise)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(cpuResizer, 4k_to_qfhd, 2, 4096, 2160, scene)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(cpuResizer, 4k_to_hd_entire, 10, 4096, 2160, scene)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(cpuResizer, 2k_to_hd_entire, 11, 2048, 1080, scene)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(cpuResizer, 4k_to_qfhd_dsq130, 28, 4096, 2160, scene)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(cpuResizer, 8k_to_6k, 17, 8192, 4320, scene)->Apply(oneAndEightThreads);

} // namespace
} // namespace talvo_plexa::bench
