/*
 * Builds the RAW row kernel over SSE4.1 lanes, which pack unsigned values directly.
 */
#include "decoder/wavelet/output_kernels.h"

namespace talvo_plexa {

constexpr auto storeLine16Sse41 = storeLine16<Sse41Integers<int16_t>>;

constinit const RawOutputKernels kRawOutputSse41 = {InstructionSet::Sse41, storeLine16Sse41};

} // namespace talvo_plexa
