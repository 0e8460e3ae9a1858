/*
 * Builds SSE2 cores, with the double-resolution one answering null when memory is short.
 */
#include "debayer/cpu/dbr8k_debayer.h"
#include "debayer/cpu/new_core.h"

namespace talvo_plexa {

CpuDebayerCore* newDbr8kDebayer()
{
    return new (std::nothrow) dbr8kDebayer;
}

CpuDebayerCore* newCoreSse2(CoreKind kind)
{
    return newCore<Sse2>(kind);
}

} // namespace talvo_plexa
