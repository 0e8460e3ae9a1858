#pragma once

#include "opencl/object.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace talvo_plexa {

/// Collects the events of one frame's commands and prints when each was queued, submitted, started and ended.
class ClProfiler {
public:
    void setOutput(FILE* out) { out_ = out; }

    /// Takes over one reference of `event`.
    void record(const char* name, cl_event event);
    void clear() { records_.clear(); }

    /// The commands must have finished. Returns 1 when a profiling query fails, else 0.
    uint32_t print() const;

private:
    struct Record {
        std::string name;
        ClEvent event;
    };

    FILE* out_ = nullptr;
    std::vector<Record> records_;
};

} // namespace talvo_plexa
