#pragma once

#include "opencl/api.h"

namespace talvo_plexa {

class ClProfiler;

/// What an OpenCL module works with. The executor owns all of it and outlives every module.
struct ClResource {
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr; ///< The main queue.
    ClProfiler* profiler = nullptr;   ///< Set exactly when the event profile is on.
};

} // namespace talvo_plexa
