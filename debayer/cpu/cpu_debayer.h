#pragma once

#include "debayer/debayer_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// "CpuDebayer": demosaics host stripes into planar float RGB, one stripe late. Takes a `DebayerModuleParam`.
ModulePtr createCpuDebayer();

} // namespace talvo_plexa
