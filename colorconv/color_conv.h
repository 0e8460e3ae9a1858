#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// The module that converts the colour and the pixel format of every stripe, on the device of its destination buffers.
/// `kind` says which parameter block it takes. Null when memory is short.
ModulePtr createColorConv(ColorConvKind kind);

/// Whether the module refuses `block`, for frames of `width` x `height`, for its black lines: the frame is as wide as
/// the output format needs, but has no room for that many rows of black at its top and as many at its bottom. Those
/// are the first of its checks that the frame's size decides.
bool refusesForBlackLines(const ColorConvParamBase& block, uint32_t width, uint32_t height);

} // namespace talvo_plexa
