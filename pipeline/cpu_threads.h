#pragma once

#include "pipeline/aligned_buffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace talvo_plexa {

class WorkerCrew;

/// Processes the items `first` .. `first + count - 1`. It must not throw, and the pool ignores its result.
using WorkerFn = uint32_t (*)(void* context, uint32_t threadIndex, uint32_t first, uint32_t count);

/// Runs one job on a fixed number of workers, the first of which is the calling thread; the others are those of a
/// `WorkerCrew`. One thread at a time makes all calls.
/// The operations return 0 for success and 1 for failure.
class CpuThreads {
public:
    /// As `chunk`: each worker gets one equal, contiguous share, and is called even when that is empty.
    static constexpr uint32_t kStaticShares = 0;

    virtual ~CpuThreads() = default;

    /// Acquires `threadCount` workers, which take `chunk` items at a time. Fails when a thread cannot be started.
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

    /// Gives the workers up, which stops those that no other pool has. The pool can then be created again.
    uint32_t terminate();

    uint32_t workerCount() const { return workerCount_; }

private:
    /// The chunks that one worker takes first.
    struct alignas(kCacheLineBytes) Allotment {
        std::atomic<uint64_t> next = 0;
        uint64_t end = 0;
    };

    void work(uint32_t threadIndex);

    WorkerFn job_ = nullptr;
    void* context_ = nullptr;
    uint32_t chunk_ = 0;
    uint32_t total_ = 0;
    uint32_t workerCount_ = 0;
    std::shared_ptr<WorkerCrew> crew_;
    uint32_t activeCount_ = 0;
    std::unique_ptr<Allotment[]> allotments_;
};

} // namespace talvo_plexa
