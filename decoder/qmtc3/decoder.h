// The decoder of ZELT version 1: 12-bit samples and 16-bit coefficients.
#pragma once

#include "decoder/qmtc3/output_curve.h"
#include "decoder/zelt/decoder_core.h"

namespace talvo_qmtc3_dec {

struct Generation {
    using Sample = int16_t;
    static constexpr const char* kVersion = "13.0.1";

    /// Takes every frame for one of its own.
    static talvo_plexa::OutputCurve curveFor(uint32_t) { return outputCurve(); }
};

using DecoderCore = talvo_plexa::ZeltDecoderCore<Generation>;
using QMTCDecoder = talvo_plexa::ZeltDecoderOf<Generation>;

} // namespace talvo_qmtc3_dec

extern template class talvo_plexa::ZeltDecoderCore<talvo_qmtc3_dec::Generation>;
