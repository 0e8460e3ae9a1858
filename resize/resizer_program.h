// The OpenCL programs of the fixed-ratio resizer.
#pragma once

#include "resize/resize_pattern.h"

#include <string>

namespace talvo_plexa {

/// The largest work group of these programs; a resize gives it as many output columns.
constexpr size_t kResizerWorkGroupSize = 64;

/// The second kernel of every resize program.
constexpr char kBarKernelName[] = "oclResizer_bar";

struct ResizerProgram {
    const char* kernelName;
    std::string source, options;
};

/// The crop, or the polyphase filter over the tables of the job's family.
ResizerProgram makeResizerProgram(uint32_t patternNumber, const ResizeJob& job, bool nvidia);

} // namespace talvo_plexa
