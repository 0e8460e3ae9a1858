#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// The module that converts the colour and the pixel format of every stripe, on the device of its destination buffers.
/// `kind` says which parameter block it takes. Null when memory is short.
ModulePtr createColorConv(ColorConvKind kind);

} // namespace talvo_plexa
