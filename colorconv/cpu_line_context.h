#pragma once

#include "colorconv/color_conv_param.h"

#include <cstddef>

namespace talvo_plexa {

/// All that the line jobs know of a stripe. It does not change while they run.
struct CpuColorConvContext {
    PerPlane<std::byte*> src{}; ///< The first line of each plane.
    PerPlane<std::byte*> dst{};
    PerPlane<size_t> srcPitch{}; ///< Bytes from one line of a plane to the next.
    PerPlane<size_t> dstPitch{};
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t validBegin = 0; ///< Destination lines before it are letterbox.
    uint32_t validEnd = 0;   ///< Destination lines from it on are letterbox.
    /// A development block stands here as the adjustment that does the same, with its matrix in `ict_matrix33`. The
    /// table of `copt_lut3d` is the one that `expandLut3dCopies` made.
    ColorConvAdjustmentParam param;
};

} // namespace talvo_plexa
