/*
 * Splits a resize among threads as one work item per strip and plane, each with its own worker. A
 * call's feeds are kept in a member, since the threads run a member function that receives only
 * item indices; each item then picks the feed of its plane.
 */
#include "resize/cpu/resizer_pool.h"

namespace talvo_plexa {
namespace {

/// Output columns of every strip but the last: an equal share for each thread, in whole blocks.
int getStripWidth(const CpuResizeJob& job)
{
    const int blockWidth = kBlockGroups * job.filters.horizontal->outputs;
    return roundUp(ceilDiv(job.dstWidth, static_cast<int>(job.threads)), blockWidth);
}

} // namespace

ModuleStatus CpuResizerPool::initialize(const CpuResizeJob& job)
{
    kernels_ = chooseFilterKernels(*job.family);

    const int stripWidth = getStripWidth(job);
    workers_.resize(kMaxPlanes * ceilDiv(job.dstWidth, stripWidth));
    for (size_t i = 0; i < workers_.size(); ++i) {
        // Worker 7 is strip 2 of plane 1, so with strips 512 wide it starts at column 1024. The
        // last strip takes whatever width is left.
        const int outX = static_cast<int>(i / kMaxPlanes) * stripWidth;
        if (!workers_[i].initialize(job, kernels_, outX, std::min(stripWidth, job.dstWidth - outX)))
            return ModuleStatus::OutOfMemory;
    }

    // Rounding to blocks can leave fewer workers than requested threads.
    const uint32_t threadCount = std::min<uint32_t>(job.threads, workers_.size());
    if (threads_.create<&CpuResizerPool::stripThread>(this, threadCount, 1) != 0)
        return ModuleStatus::InvalidState;
    return ModuleStatus::Ok;
}

void CpuResizerPool::reset()
{
    for (CpuResizerWorker& worker : workers_)
        worker.reset();
}

void CpuResizerPool::process(const PerPlane<StripFeed>& feeds)
{
    feeds_ = feeds;
    threads_.run(static_cast<uint32_t>(workers_.size()));
}

void CpuResizerPool::stripThread(uint32_t, uint32_t first, uint32_t count)
{
    for (uint32_t i = first; i < first + count; ++i)
        workers_[i].processLines(feeds_[i % kMaxPlanes]);
}

} // namespace talvo_plexa
