#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

/// Demosaics either mosaic between OpenCL buffers, one stripe behind its input, since it reads into the stripes above
/// and below. Its block is a `DebayerModuleParam`.
ModulePtr createDebayer();

} // namespace talvo_plexa
