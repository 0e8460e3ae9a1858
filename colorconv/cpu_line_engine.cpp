#include "colorconv/cpu_line_engine.h"

#include <algorithm>

namespace talvo_plexa {

int CpuLineEngine::initialize(CpuColorConvContext& context, VideoFormat input, VideoFormat output, uint32_t threadCount)
{
    const auto entry = std::ranges::find_if(
        jobs_, [&](const LineJobEntry& pair) { return pair.input == input && pair.output == output; });
    if (entry == jobs_.end())
        return 1;

    // One line at a time keeps the workers level, even though letterbox lines cost next to nothing.
    constexpr uint32_t kLinesPerChunk = 1;
    return pool_.create(entry->job, &context, std::min(threadCount, maxWorkers_), kLinesPerChunk) != 0;
}

int CpuLineEngine::run(const CpuColorConvContext& context)
{
    // A pool that has lost its workers would report success without converting a line.
    return pool_.workerCount() == 0 || pool_.run(context.rows) != 0;
}

int CpuLineEngine::uninitialize()
{
    return pool_.terminate() != 0;
}

} // namespace talvo_plexa
