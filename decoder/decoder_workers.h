#pragma once

#include "pipeline/cpu_threads.h"

#include <algorithm>
#include <atomic>

namespace talvo_plexa {

/// A decoder's worker pool. Each run has a job of its own, whose items differ much in length.
class DecoderWorkers {
public:
    [[nodiscard]] bool start(uint32_t threads)
    {
        return pool_.create<&DecoderWorkers::workerMain>(this, threads, 1) == 0;
    }

    uint32_t threadCount() const { return pool_.workerCount(); }

    /// Calls `job(item)` for the items 0 to `count` - 1, and waits for all. Put the long ones first: each worker
    /// starts with the item of its own number, and the others are taken in order.
    template <class Job>
    void run(size_t count, const Job& job)
    {
        job_ = &job;
        call_ = [](const void* erased, uint32_t item) { (*static_cast<const Job*>(erased))(item); };
        itemCount_ = static_cast<uint32_t>(count);
        const uint32_t workers = std::min(itemCount_, threadCount());
        nextItem_.store(workers, std::memory_order_relaxed);
        pool_.run(workers);
        job_ = nullptr;
    }

private:
    void workerMain(uint32_t, uint32_t first, uint32_t)
    {
        for (uint32_t item = first; item < itemCount_; item = nextItem_.fetch_add(1, std::memory_order_relaxed))
            call_(job_, item);
    }

    const void* job_ = nullptr;
    void (*call_)(const void* job, uint32_t item) = nullptr;
    uint32_t itemCount_ = 0;
    std::atomic<uint32_t> nextItem_ = 0;
    CpuThreads pool_;
};

} // namespace talvo_plexa
