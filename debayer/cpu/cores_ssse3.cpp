/*
 * Builds the cores from the shared factory in SSSE3 form.
 */
#include "debayer/cpu/new_core.h"

namespace talvo_plexa {

CpuDebayerCore* newCoreSsse3(CoreKind kind)
{
    return newCore<Ssse3>(kind);
}

} // namespace talvo_plexa
