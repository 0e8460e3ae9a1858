// The two kinds of colour conversion on the CPU: which pairs of formats each converts, and with how many workers.
#pragma once

#include "pipeline/cpu_threads.h"
#include "pipeline/video_format.h"

namespace talvo_plexa {

// A line job takes a `CpuColorConvContext` as its context and one source line as its item. `findLineJob` answers null
// for a pair that the kind does not convert.

struct CpuDevelopment {
    static constexpr uint32_t kMaxWorkers = 8;
    static WorkerFn findLineJob(VideoFormat input, VideoFormat output);
};

struct CpuAdjustment {
    static constexpr uint32_t kMaxWorkers = 16;
    static WorkerFn findLineJob(VideoFormat input, VideoFormat output);
};

} // namespace talvo_plexa
