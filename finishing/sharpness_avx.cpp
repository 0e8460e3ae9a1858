/*
 * Instantiates the sharpening passes for the AVX lanes.
 */
#include "finishing/sharpness_passes.h"

namespace talvo_plexa {

template class ProcessLanes<AvxLanes>;

} // namespace talvo_plexa
