// The decoder of ZELT version 2: 16-bit samples and 32-bit coefficients. It reads version 1 as well.
#pragma once

#include "decoder/qmtc3x/output_curve.h"
#include "decoder/zelt/decoder_core.h"

namespace talvo_qmtc3x_dec {

struct Generation {
    using Sample = int32_t;
    static constexpr const char* kVersion = "20.0.1";

    static talvo_plexa::OutputCurve curveFor(uint32_t codestreamVersion);
};

using DecoderCore = talvo_plexa::ZeltDecoderCore<Generation>;
using QMTCDecoder = talvo_plexa::ZeltDecoderOf<Generation>;

} // namespace talvo_qmtc3x_dec

extern template class talvo_plexa::ZeltDecoderCore<talvo_qmtc3x_dec::Generation>;
