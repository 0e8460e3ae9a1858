// Packing planar 4:4:4 as 4:2:2 on the host, a whole frame from memory to memory.
#include "bench/throughput.h"
#include "finishing/yuv422_conv.h"
#include "tests/support/test_chain.h"

namespace talvo_plexa::bench {
namespace {

void yuv422(benchmark::State& state, VideoFormat format, uint32_t width)
{
    constexpr uint32_t kHeight = 2160;
    test::Picture input(VideoFormat::Yuv444U16, width, kHeight), output;
    input.fillWithNoise<uint16_t>(0, 65536);
    test::TestChain chain(input, {.copyInput = false});
    chain.add("CpuYuv422Conv", createCpuYuv422Conv(), BufferType::Host, Yuv422ConvParam{threadCount(state), format});
    measureFrames(state, width * kHeight, [&] { return chain.run(input, output) == ModuleStatus::Ok; });
}

BENCHMARK_CAPTURE(yuv422, v210_4096, VideoFormat::V210, 4096)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(yuv422, planar_4096, VideoFormat::Yuv422U16, 4096)->Apply(oneAndEightThreads);
// No multiple of 16, so it takes the filter that rounds like the scalar one.
BENCHMARK_CAPTURE(yuv422, v210_3996, VideoFormat::V210, 3996)->Apply(oneAndEightThreads);

} // namespace
} // namespace talvo_plexa::bench
