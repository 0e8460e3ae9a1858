#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// The module that converts the colour and the pixel format of every stripe, on the device of its destination buffers.
/// `kind` says which parameter block it takes. Null when memory is short.
ModulePtr createColorConv(ColorConvKind kind);

/// Whether a frame `height` rows high has room for `blackLines` rows of black at its top and as many at its bottom.
/// The module refuses a block that asks for more.
constexpr bool hasRoomForBlackLines(uint32_t blackLines, uint32_t height)
{
    return blackLines <= height / 2;
}

} // namespace talvo_plexa
