#include "resize/cpu/polyphase.h"

namespace talvo_plexa {

FilterKernels getFilterKernels(ResizeFamily family)
{
    return makeFilterKernels<ScalarLanes>(InstructionSet::Scalar, family);
}

FilterKernels getFilterKernelsSse(ResizeFamily family)
{
    return makeFilterKernels<SseLanes>(InstructionSet::Sse2, family);
}

} // namespace talvo_plexa
