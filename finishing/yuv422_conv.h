// The last stage of 4:2:2 output: planar 16-bit YUV 4:4:4 becomes planar 4:2:2 or v210.
#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

struct Yuv422ConvParam {
    uint32_t threads = 1;                              ///< Of the host module, which uses 1 to 8.
    VideoFormat outputFormat = VideoFormat::Yuv422U16; ///< Or `V210`.
    uint32_t maxValue = 65535;                         ///< Caps the chroma of planar output.
};

/// Works on OpenCL buffers.
ModulePtr createYuv422Conv();

/// Works in host memory.
ModulePtr createCpuYuv422Conv();

} // namespace talvo_plexa
