/*
 * Holds the one instantiation that the header declares `extern`.
 */
#include "decoder/qmtc3/decoder.h"

template class talvo_plexa::ZeltDecoderCore<talvo_qmtc3_dec::Generation>;
