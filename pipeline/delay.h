#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct DelayParam {
    uint32_t delay = 0;   ///< Stripes held back before the first is copied.
    uint32_t threads = 0; ///< Workers of the host copy; at most four are started.
};

/// The copy module: passes every stripe on unchanged, in host memory or between OpenCL buffers.
ModulePtr createDelay();

} // namespace talvo_plexa
