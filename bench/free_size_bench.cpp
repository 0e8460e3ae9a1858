// The free-size resizers on the host, from the caller's planes to the caller's planes. Rates are in source pixels.
#include "bench/throughput.h"
#include "resize/bicubic.h"
#include "resize/box_filter.h"
#include "tests/support/test_chain.h"

namespace talvo_plexa::bench {
namespace {

using test::Picture;
using test::TestChain;

constexpr uint32_t kLinesPerChunk = 4;

/// As the library's chains: taller stripes for many workers.
uint32_t stripeRows(uint32_t threads)
{
    return threads >= 6 ? 128 : 64;
}

template <class AddModules>
void measureChain(benchmark::State& state, uint32_t width, uint32_t height, AddModules addModules)
{
    Picture input(VideoFormat::RgbF32, width, height), output;
    input.fillWithNoise<float>(0, 1);
    TestChain chain(input, {.stripeRows = stripeRows(threadCount(state)), .copyInput = false});
    addModules(chain);
    measureFrames(state, double{1} * width * height, [&] { return chain.run(input, output) == ModuleStatus::Ok; });
}

/// The bicubic as the host's chains have it: reading the planes, one row at a time.
void bicubic(benchmark::State& state, uint32_t width, uint32_t height, uint32_t dstWidth, uint32_t dstHeight)
{
    const FloatRect from{0, 0, static_cast<float>(width), static_cast<float>(height)};
    const FloatRect to{0, 0, static_cast<float>(dstWidth), static_cast<float>(dstHeight)};
    measureChain(state, width, height, [&](TestChain& chain) {
        chain.add("ResizerBC", createBicubic(), BufferType::Host,
                  BicubicParam{.coef = -0.5f,
                               .srcWidth = width,
                               .srcHeight = height,
                               .srcRect = roundRect(from),
                               .srcRectF = from,
                               .dstWidth = dstWidth,
                               .dstHeight = dstHeight,
                               .dstRect = roundRect(to),
                               .dstRectF = to,
                               .threads = threadCount(state),
                               .linesPerChunk = 1,
                               .readsPlanes = true});
    });
}
BENCHMARK_CAPTURE(bicubic, 6048x3192_to_4096x2160, 6048, 3192, 4096, 2160)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(bicubic, 2048x1080_to_4096x2160, 2048, 1080, 4096, 2160)->Apply(oneAndEightThreads);

void box(benchmark::State& state, uint32_t height, uint32_t scale)
{
    measureChain(state, 4096, height, [&](TestChain& chain) {
        chain.add("ResizerBF", createBoxFilter(), BufferType::Host,
                  BoxFilterParam{4096, height, scale, scale, threadCount(state), kLinesPerChunk});
    });
}
BENCHMARK_CAPTURE(box, 4096x2160_by_2, 2160, 2)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(box, 4096x2160_by_4, 2160, 4)->Apply(oneAndEightThreads);
// Blocks of several pieces, and blocks taller than a stripe.
BENCHMARK_CAPTURE(box, 4096x2160_by_8, 2160, 8)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(box, 4096x2048_by_256, 2048, 256)->Apply(oneAndEightThreads);

} // namespace
} // namespace talvo_plexa::bench
