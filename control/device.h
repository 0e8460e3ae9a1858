// Which processor a configuration runs on.
#pragma once

#include "control/plexa_param.h"
#include "pipeline/status.h"

namespace talvo_plexa {

/// The body of every operation on a Metal device: this platform has none.
constexpr int metalUnavailable()
{
    return RESULT_INVALID_STATE;
}

/// Sets `param.device` from the device mode. A caller's device that is unsuitable silently means the CPU.
int resolveDevice(PlexaParam& param, ErrorText& error);

/// Whether the caller's host memory is reached through a copy, so that transfers meet the chain's own pinned buffers.
bool needsHostCopy(const PlexaParam& param, ErrorText& error);

} // namespace talvo_plexa
