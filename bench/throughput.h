// Every benchmark reports megapixels per second of wall-clock time, on one thread and on eight; some on the counts
// between too.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace talvo_plexa::bench {

/// For `BENCHMARK(...)->Apply(oneAndEightThreads)`.
inline void oneAndEightThreads(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("threads")->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
}

inline uint32_t threadCount(const benchmark::State& state)
{
    return static_cast<uint32_t>(state.range(0));
}

/// Times `frame`, which handles `pixels` pixels and returns whether it succeeded, after one call to warm up.
/// "Mpx/s" is the mean rate; "best" is that of the fastest frame, which a busy machine disturbs least.
template <class Frame>
void measureFrames(benchmark::State& state, double pixels, Frame frame)
{
    using Clock = std::chrono::steady_clock;
    using Microseconds = std::chrono::duration<double, std::micro>;

    bool succeeded = frame();
    Microseconds total{}, fastest = Microseconds::max();
    for ([[maybe_unused]] auto iteration : state) {
        const Clock::time_point start = Clock::now();
        succeeded &= frame();
        const Microseconds elapsed = Clock::now() - start;
        total += elapsed;
        fastest = std::min(fastest, elapsed);
    }
    if (!succeeded)
        return state.SkipWithError("a frame failed");
    state.counters["Mpx/s"] = pixels * static_cast<double>(state.iterations()) / total.count();
    state.counters["best"] = pixels / fastest.count();
}

} // namespace talvo_plexa::bench
