#pragma once

#include "pipeline/platform.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace talvo_plexa {

/// Processes the items `first` .. `first + count - 1`. It must not throw, and the pool ignores its result.
using WorkerFn = uint32_t (*)(void* context, uint32_t threadIndex, uint32_t first, uint32_t count);

/// A fixed set of workers that sleep between runs of one job. One thread owns the pool and makes all calls.
/// The operations return 0 for success and 1 for failure.
class CpuThreads {
public:
    /// As `chunk`: each worker gets one equal, contiguous share, and is called even when that is empty.
    static constexpr uint32_t kStaticShares = 0;

    CpuThreads();
    virtual ~CpuThreads();

    /// Starts `threadCount` workers, which take `chunk` items at a time. After a failure none is left running.
    [[nodiscard]] uint32_t create(WorkerFn job, void* context, uint32_t threadCount, uint32_t chunk);

    /// The same for a member function `void (uint32_t threadIndex, uint32_t first, uint32_t count)` of `owner`.
    template <auto Job, class Owner>
    [[nodiscard]] uint32_t create(Owner* owner, uint32_t threadCount, uint32_t chunk)
    {
        const WorkerFn job = [](void* context, uint32_t threadIndex, uint32_t first, uint32_t count) {
            (static_cast<Owner*>(context)->*Job)(threadIndex, first, count);
            return 0u;
        };
        return create(job, owner, threadCount, chunk);
    }

    /// Runs the job over the items 0 .. `total - 1`. On return all that it wrote is visible, streaming stores
    /// included. Jobs must not wait for one another.
    uint32_t run(uint32_t total);

    /// Stops and joins the workers; the pool can then be created again.
    uint32_t terminate();

    uint32_t workerCount() const { return workerCount_; }

private:
    struct WorkerRecord;

    static void workerLoop(void* record);
    void work(uint32_t threadIndex);

    WorkerFn job_ = nullptr;
    void* context_ = nullptr;
    uint32_t chunk_ = 0;
    uint32_t total_ = 0;
    bool stop_ = false;
    uint32_t workerCount_ = 0;
    std::unique_ptr<WorkerRecord[]> workers_;
    std::atomic<uint64_t> nextItem_ = 0;
    std::atomic<uint32_t> busyWorkers_ = 0;
    EventHandle doneEvent_;
};

} // namespace talvo_plexa
