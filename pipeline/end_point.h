#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

/// The caller's input, as the first module of a chain describes it. The last module needs a block too, and ignores it.
struct EndPointParam {
    VideoFormat format = VideoFormat::None;
    PerPlane<uint32_t> planeSize{}; ///< Bytes per input window.
    PerPlane<uint32_t> planeWidth{};
    PerPlane<uint32_t> planeHeight{};
};

/// The module at both ends of every chain. It touches no pixel: it hands on, or takes back, windows onto the caller's
/// memory.
ModulePtr createEndPoint();

} // namespace talvo_plexa
