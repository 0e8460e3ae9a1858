#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

/// Doubles the high-frame-rate mosaic to a picture by repeating its samples, in host memory or on OpenCL buffers. Its
/// block is a `DebayerModuleParam`, of which it reads the levels.
ModulePtr createSimpleHfrDebayer();

} // namespace talvo_plexa
