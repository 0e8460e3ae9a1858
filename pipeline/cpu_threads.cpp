/*
 * Splits a job's items among a crew of workers, either as one fixed share each or as chunks that a
 * worker takes from others once its own are gone. `create` sets the pool up, `run` lays out the
 * ranges, and the workers read them in `work`. After `terminate` a run does nothing until the pool
 * is created again.
 */
#include "pipeline/cpu_threads.h"

#include "pipeline/arithmetic.h"
#include "pipeline/worker_crew.h"

#include <algorithm>

namespace talvo_plexa {

uint32_t CpuThreads::create(WorkerFn job, void* context, uint32_t threadCount, uint32_t chunk)
{
    terminate();
    allotments_ = std::make_unique<Allotment[]>(threadCount);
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
    total_ = total;
    activeCount_ = workerCount_;
    if (chunk_ != kStaticShares) {
        const uint64_t chunks = ceilDiv(total, chunk_);
        activeCount_ = static_cast<uint32_t>(std::min<uint64_t>(workerCount_, chunks));
        // Ten chunks on four workers give the ranges 0-1, 2-4, 5-6 and 7-9. There are no more
        // active workers than chunks, so none starts empty.
        for (uint32_t i = 0; i < activeCount_; ++i) {
            allotments_[i].next.store(chunks * i / activeCount_, std::memory_order_relaxed);
            allotments_[i].end = chunks * (i + 1) / activeCount_;
        }
    }
    if (activeCount_ != 0)
        crew_->run([](void* pool, uint32_t index) { static_cast<CpuThreads*>(pool)->work(index); }, this, activeCount_);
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
        // Rounding up can put a share past the end: ten items on eight workers make shares of two,
        // so worker 5 starts at 10 and gets a count of zero.
        const uint64_t count = first < total_ ? std::min(limit, total_ - first) : 0;
        job_(context_, threadIndex, static_cast<uint32_t>(first), static_cast<uint32_t>(count));
    };

    if (chunk_ == kStaticShares) {
        const uint64_t share = ceilDiv(total_, workerCount_);
        runItems(share * threadIndex, share);
        return;
    }
    // A worker's own allotment is the same part of the stripe in every stage and every run, so its data is mostly in
    // that worker's cache. Only then does it help the others.
    for (uint32_t i = 0; i < activeCount_; ++i) {
        Allotment& allotment = allotments_[(threadIndex + i) % activeCount_];
        for (uint64_t chunk; (chunk = allotment.next.fetch_add(1, std::memory_order_relaxed)) < allotment.end;)
            runItems(chunk * chunk_, chunk_);
    }
}

} // namespace talvo_plexa
