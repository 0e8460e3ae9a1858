/*
 * Instantiates the sharpening passes for the scalar and SSE lanes.
 */
#include "finishing/sharpness_passes.h"

namespace talvo_plexa {

template class ProcessLanes<ScalarLanes>;
template class ProcessLanes<SseLanes>;

} // namespace talvo_plexa
