/*
 * Keeps the events of enqueued commands and prints a table of their times. Events are collected in
 * the order of the record calls, and print later asks each for four moments, shown in microseconds
 * since the first recorded command was queued. The command queue must have profiling enabled, or
 * the queries fail.
 */
#include "opencl/profiler.h"

#include <array>

namespace talvo_plexa {
namespace {

// In the order of the table's columns, which print fills by index.
constexpr std::array<cl_profiling_info, 4> kMoments = {CL_PROFILING_COMMAND_QUEUED, CL_PROFILING_COMMAND_SUBMIT,
                                                       CL_PROFILING_COMMAND_START, CL_PROFILING_COMMAND_END};

bool queryNanoseconds(const ClEvent& event, cl_profiling_info moment, cl_ulong& time)
{
    return cl().clGetEventProfilingInfo(event.get(), moment, sizeof time, &time, nullptr) == CL_SUCCESS;
}

} // namespace

void ClProfiler::record(const char* name, cl_event event)
{
    // Owned before the vector grows, so that the event is released if an allocation throws.
    ClEvent owned(event);
    records_.push_back({name, std::move(owned)});
}

uint32_t ClProfiler::print() const
{
    if (records_.empty())
        return 0;
    // With a base of 5,000,000 ns, a start at 5,250,000 ns prints as 250.
    cl_ulong base = 0;
    if (!queryNanoseconds(records_.front().event, CL_PROFILING_COMMAND_QUEUED, base))
        return 1;

    std::fprintf(out_, "OpenCL profile result (micro sec, total %lu events)\n", records_.size());
    std::fprintf(out_, "%16s\t%8s\t%8s\t%8s\t%8s\n", "name", "queued", "submit", "start", "end");
    for (const Record& record : records_) {
        std::array<unsigned long, kMoments.size()> micro{};
        for (size_t i = 0; i < kMoments.size(); ++i) {
            cl_ulong time = 0;
            if (!queryNanoseconds(record.event, kMoments[i], time))
                return 1;
            micro[i] = static_cast<uint32_t>(time - base) / 1000;
        }
        std::fprintf(out_, "%16s\t%8lu\t%8lu\t%8lu\t%8lu\n", record.name.c_str(), micro[0], micro[1], micro[2],
                     micro[3]);
    }
    return 0;
}

} // namespace talvo_plexa
