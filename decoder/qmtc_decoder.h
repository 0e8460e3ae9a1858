#pragma once

#include "decoder/decoder_param.h"
#include "pipeline/module.h"

namespace talvo_plexa {

/// The module that turns a compressed frame into stripes of three 16-bit planes. Its block is a `DecoderParam`.
ModulePtr createQMTCDecoder();

} // namespace talvo_plexa
