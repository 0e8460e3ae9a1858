#pragma once

#include "pipeline/cpu_threads.h"

namespace talvo_plexa {

/// A decoder's worker pool. Each run may have a job of its own.
class DecoderWorkers {
public:
    [[nodiscard]] bool start(uint32_t threads)
    {
        return pool_.create<&DecoderWorkers::workerMain>(this, threads, 1) == 0;
    }

    uint32_t threadCount() const { return pool_.workerCount(); }

    /// Calls `job(item)` for the items 0 to `count` - 1, and waits for all.
    template <class Job>
    void run(size_t count, const Job& job)
    {
        job_ = &job;
        call_ = [](const void* erased, uint32_t item) { (*static_cast<const Job*>(erased))(item); };
        pool_.run(static_cast<uint32_t>(count));
        job_ = nullptr;
    }

private:
    void workerMain(uint32_t, uint32_t first, uint32_t count)
    {
        for (uint32_t item = first; item < first + count; ++item)
            call_(job_, item);
    }

    const void* job_ = nullptr;
    void (*call_)(const void* job, uint32_t item) = nullptr;
    CpuThreads pool_;
};

} // namespace talvo_plexa
