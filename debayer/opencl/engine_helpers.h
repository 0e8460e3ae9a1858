// Small services of the OpenCL debayer's engine.
#pragma once

#include "debayer/debayer_param.h"
#include "opencl/object.h"
#include "pipeline/status.h"

#include <array>

namespace talvo_plexa {

/// The engine's messages are longer than those of other modules.
using HifiText = std::array<char, 4096>;

/// Writes at most `count` characters and a terminator. Returns how many characters, or -1 if they did not fit.
[[gnu::format(printf, 3, 4)]] int formatHifiMessage(char* buffer, size_t count, const char* format, ...);

/// Writes the message, a format only when there are `args`, and returns the status of nearly every engine failure.
template <class... Args>
ModuleStatus failEngine(HifiText& text, const char* message, Args... args)
{
    if constexpr (sizeof...(args) == 0)
        formatHifiMessage(text.data(), text.size() - 1, "%s", message);
    else
        formatHifiMessage(text.data(), text.size() - 1, message, args...);
    return ModuleStatus::InvalidState;
}

/// Empty, with a message, when the kernel cannot be created. `workGroupSize` is 0 when the device does not tell.
ClKernel createKernelChecked(cl_program program, cl_device_id device, const char* name, uint32_t* workGroupSize,
                             HifiText& text);

/// Also true when the device does not tell.
bool isCpuDevice(cl_device_id device);

/// A read-only buffer with the CPU's tables for `curve`, which is not linear: the 65,536 values of the codes on the
/// curve, then the 65,536 entries of the way back, normalised with `black` and `white`. With them the device takes
/// every value from where the CPU takes it. `OutOfMemory` when the host has no room to build them, `ClAllocFailed`
/// with the OpenCL code in `error` when the buffer cannot be created.
ModuleStatus createToneTables(ClMemory& memory, cl_context context, ToneCurve curve, uint32_t black, uint32_t white,
                              cl_int& error);

} // namespace talvo_plexa
