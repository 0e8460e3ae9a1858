#include "pipeline/cpu_threads.h"

#include "pipeline/arithmetic.h"

#include <algorithm>
#include <new>
#include <xmmintrin.h>

namespace talvo_plexa {

struct CpuThreads::WorkerRecord {
    CpuThreads* pool = nullptr;
    uint32_t index = 0;
    EventHandle startEvent;
    Thread thread;
};

CpuThreads::CpuThreads() = default;

CpuThreads::~CpuThreads()
{
    terminate();
}

uint32_t CpuThreads::create(WorkerFn job, void* context, uint32_t threadCount, uint32_t chunk)
{
    terminate();
    job_ = job;
    context_ = context;
    chunk_ = chunk;
    stop_ = false;
    workers_.reset(new (std::nothrow) WorkerRecord[threadCount]);
    if (!workers_)
        return 1;

    for (; workerCount_ < threadCount; ++workerCount_) {
        WorkerRecord& worker = workers_[workerCount_];
        worker.pool = this;
        worker.index = workerCount_;
        if (!worker.thread.start(workerLoop, &worker)) {
            terminate();
            return 1;
        }
    }
    return 0;
}

uint32_t CpuThreads::run(uint32_t total)
{
    // A worker that would find no chunk left is not woken.
    const uint32_t needed = chunk_ == kStaticShares ? workerCount_ : std::min(workerCount_, ceilDiv(total, chunk_));
    if (needed == 0)
        return 0;

    total_ = total;
    nextItem_.store(0, std::memory_order_relaxed);
    busyWorkers_.store(needed, std::memory_order_relaxed);
    for (uint32_t i = 0; i < needed; ++i)
        workers_[i].startEvent.signal();
    doneEvent_.wait();
    return 0;
}

uint32_t CpuThreads::terminate()
{
    stop_ = true;
    for (uint32_t i = 0; i < workerCount_; ++i)
        workers_[i].startEvent.signal();
    bool joined = true;
    for (uint32_t i = 0; i < workerCount_; ++i)
        joined &= workers_[i].thread.join();
    workers_.reset();
    workerCount_ = 0;
    return joined ? 0 : 1;
}

void CpuThreads::workerLoop(void* record)
{
    WorkerRecord& worker = *static_cast<WorkerRecord*>(record);
    CpuThreads& pool = *worker.pool;
    for (worker.startEvent.wait(); !pool.stop_; worker.startEvent.wait()) {
        pool.work(worker.index);
        _mm_sfence();
        if (pool.busyWorkers_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pool.doneEvent_.signal();
    }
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
    for (uint64_t first; (first = nextItem_.fetch_add(chunk_, std::memory_order_relaxed)) < total_;)
        runItems(first, chunk_);
}

} // namespace talvo_plexa
