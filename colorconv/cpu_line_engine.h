#pragma once

#include "colorconv/cpu_line_context.h"
#include "pipeline/cpu_threads.h"

#include <span>

namespace talvo_plexa {

/// The job of one pair of formats. It takes a `CpuColorConvContext` as its context and one source line as its item.
struct LineJobEntry {
    VideoFormat input;
    VideoFormat output;
    WorkerFn job;
};

/// Hands the lines of each stripe to a pool of workers. The operations return 0 for success.
class CpuLineEngine {
public:
    /// Chooses the pair's job and starts the workers. `context` must outlive them.
    int initialize(CpuColorConvContext& context, VideoFormat input, VideoFormat output, uint32_t threadCount);

    /// Returns when every line of the stripe that `context` describes is written.
    int run(const CpuColorConvContext& context);

    int uninitialize();

protected:
    CpuLineEngine(std::span<const LineJobEntry> jobs, uint32_t maxWorkers) : jobs_(jobs), maxWorkers_(maxWorkers) {}

private:
    const std::span<const LineJobEntry> jobs_;
    const uint32_t maxWorkers_;
    CpuThreads pool_;
};

} // namespace talvo_plexa
