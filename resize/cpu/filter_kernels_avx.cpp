#include "resize/cpu/polyphase.h"

namespace talvo_plexa {

FilterKernels getFilterKernelsAvx(ResizeFamily family)
{
    return makeFilterKernels<AvxLanes>(InstructionSet::Avx, family);
}

} // namespace talvo_plexa
