#pragma once

#include "pipeline/cpu_threads.h"
#include "pipeline/status.h"
#include "resize/cpu/resizer_worker.h"

#include <vector>

namespace talvo_plexa {

struct CpuResizeJob : ResizeJob {
    uint32_t threads = 1;
};

/// The CPU resize engine. It cuts each plane into vertical strips, which its threads filter side by side. The strips
/// start on whole filter groups and read their context from the source lines, so the cut never shows in the picture.
class CpuResizerPool {
public:
    ModuleStatus initialize(const CpuResizeJob& job);

    /// Starts a frame.
    void reset();

    /// Returns once every strip has taken in the feed's lines and written its rows.
    void process(const PerPlane<StripFeed>& feeds);

    InstructionSet instructionSet() const { return kernels_.instructionSet; }

private:
    void stripThread(uint32_t threadIndex, uint32_t first, uint32_t count);

    FilterKernels kernels_{};
    std::vector<CpuResizerWorker> workers_; ///< That of strip s and plane p is at 3s + p.
    PerPlane<StripFeed> feeds_;
    CpuThreads threads_;
};

} // namespace talvo_plexa
