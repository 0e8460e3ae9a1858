// Sharpening of a 4K frame on the host. The time includes one copy of the frame, into stripes that have margins.
#include "bench/throughput.h"
#include "finishing/sharpness.h"
#include "tests/support/test_chain.h"

namespace talvo_plexa::bench {
namespace {

void sharpness(benchmark::State& state, InstructionSet set)
{
    const InstructionSetLimit limit(set);
    test::Picture input(VideoFormat::RgbF32, 4096, 2160), output;
    input.fillWithNoise<float>(0, 1);
    test::TestChain chain(input);
    chain.add("Sharpness", createSharpness(), BufferType::Host, SharpnessParam{threadCount(state), 1, 1.0f});
    measureFrames(state, input.width() * input.height(), [&] { return chain.run(input, output) == ModuleStatus::Ok; });
}
BENCHMARK_CAPTURE(sharpness, avx, InstructionSet::Avx)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(sharpness, sse2, InstructionSet::Sse2)->Apply(oneAndEightThreads);

} // namespace
} // namespace talvo_plexa::bench
