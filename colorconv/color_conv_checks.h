// All that the colour module verifies, so that its engines need not. A failure leaves its message in `error`.
#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// `block` is the head of a whole block of this kind. Either pointer may be null, which is refused.
ModuleStatus checkParam(ColorConvKind kind, const CommonParam* common, const ColorConvParamBase* block,
                        ErrorText& error);

/// The levels of one side, `side` being "input" or "output". Float formats take any. The block holds levels in 16 bits;
/// a caller that has wider ones, or levels that another stage reads, judges them here, in the same words.
ModuleStatus checkLevels(const char* side, VideoFormat format, uint32_t black, uint32_t white, ErrorText& error);

/// The two sides of one stripe.
ModuleStatus checkBuffers(const IVideoBuffer& src, const IVideoBuffer& dst, BufferType device, ErrorText& error);

} // namespace talvo_plexa
