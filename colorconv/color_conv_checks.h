// All that the colour module verifies, so that its engines need not. A failure leaves its message in `error`.
#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// `block` is the head of a whole block of this kind. Either pointer may be null, which is refused.
ModuleStatus checkParam(ColorConvKind kind, const CommonParam* common, const ColorConvParamBase* block,
                        ErrorText& error);

/// The levels of one side, `side` being "input" or "output". Float formats take any. A caller with levels that another
/// stage reads judges them here too, in the same words.
ModuleStatus checkLevels(const char* side, VideoFormat format, uint32_t black, uint32_t white, ErrorText& error);

/// The levels of one side as the engines take them, in 16 bits.
struct CodeLevels {
    uint16_t black = 0;
    uint16_t white = 1;
};

/// For levels of `format` that `checkLevels` took: an integer format's white, and so its black, is then at most its
/// largest code, which 16 bits hold. A float format ignores its levels and gets 0 and 1. Nothing wraps: a level that
/// the check would have refused is held at 65535.
CodeLevels toCodeLevels(VideoFormat format, uint32_t black, uint32_t white);

/// The two sides of one stripe.
ModuleStatus checkBuffers(const IVideoBuffer& src, const IVideoBuffer& dst, BufferType device, ErrorText& error);

} // namespace talvo_plexa
