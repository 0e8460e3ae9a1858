// The fixed-ratio resizers: they bring planar RGB to one of a fixed set of output rasters.
#pragma once

#include "pipeline/module.h"

#include <array>

namespace talvo_plexa {

struct ResizerParam {
    std::array<uint32_t, 15> reserved{};
    uint32_t proc_mode = 0;    ///< Only 0 is supported.
    uint32_t proc_pattern = 0; ///< The crop or resize; resize/resize_pattern.cpp lists them.
    uint32_t threads = 0;      ///< Limited to 1 .. 16; not used on a device.
    uint32_t black = 0;        ///< The 16-bit input levels that a resize maps to 0 and 1.
    uint32_t white = 0;
};

/// Works on OpenCL buffers.
ModulePtr createResizer();

/// Works in host memory.
ModulePtr createCpuResizer();

} // namespace talvo_plexa
