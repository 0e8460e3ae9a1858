#include "pipeline/cpu_threads.h"

#include "pipeline/arithmetic.h"
#include "pipeline/worker_crew.h"

#include <algorithm>

namespace talvo_plexa {

uint32_t CpuThreads::create(WorkerFn job, void* context, uint32_t threadCount, uint32_t chunk)
{
    terminate();
    crew_ = WorkerCrew::hire(threadCount);
    if (!crew_)
        return 1;
    job_ = job;
    context_ = context;
    chunk_ = chunk;
    workerCount_ = threadCount;
    return 0;
}

uint32_t CpuThreads::run(uint32_t total)
{
    const uint32_t needed = chunk_ == kStaticShares ? workerCount_ : std::min(workerCount_, ceilDiv(total, chunk_));
    if (needed == 0)
        return 0;
    total_ = total;
    nextItem_.store(uint64_t{needed} * chunk_, std::memory_order_relaxed);
    crew_->run([](void* pool, uint32_t threadIndex) { static_cast<CpuThreads*>(pool)->work(threadIndex); }, this,
               needed);
    return 0;
}

uint32_t CpuThreads::terminate()
{
    crew_.reset();
    workerCount_ = 0;
    return 0;
}

void CpuThreads::work(uint32_t threadIndex)
{
    const auto runItems = [&](uint64_t first, uint64_t limit) {
        const uint64_t count = first < total_ ? std::min(limit, total_ - first) : 0;
        job_(context_, threadIndex, static_cast<uint32_t>(first), static_cast<uint32_t>(count));
    };

    if (chunk_ == kStaticShares) {
        const uint64_t share = ceilDiv(total_, workerCount_);
        runItems(share * threadIndex, share);
        return;
    }
    // Each worker starts with a chunk of its own, whose data its cache may still hold from the last run.
    for (uint64_t first = uint64_t{threadIndex} * chunk_; first < total_;
         first = nextItem_.fetch_add(chunk_, std::memory_order_relaxed))
        runItems(first, chunk_);
}

} // namespace talvo_plexa
