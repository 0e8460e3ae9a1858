/*
 * Picks the output curve by codestream version, so that version 1 frames keep their own curve, and
 * instantiates the decoder core.
 */
#include "decoder/qmtc3x/decoder.h"

#include "decoder/qmtc3/output_curve.h"

namespace talvo_qmtc3x_dec {

talvo_plexa::OutputCurve Generation::curveFor(uint32_t codestreamVersion)
{
    if (codestreamVersion < talvo_plexa::kZeltVersion2)
        return talvo_qmtc3_dec::outputCurve();
    if (codestreamVersion == talvo_plexa::kZeltVersion2)
        return outputCurve();
    // Later versions get a default-constructed curve.
    return {};
}

} // namespace talvo_qmtc3x_dec

template class talvo_plexa::ZeltDecoderCore<talvo_qmtc3x_dec::Generation>;
