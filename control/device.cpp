/*
 * Turns the device mode into the OpenCL device that a configuration runs on, with null standing
 * for the CPU, and decides from that device whether host memory needs a copy. The device must
 * therefore be resolved before needsHostCopy is asked.
 */
#include "control/device.h"

#include "opencl/device.h"

namespace talvo_plexa {

int resolveDevice(PlexaParam& param, ErrorText& error)
{
    if (param.device_mode == DEVICE_MODE_METAL)
        return metalUnavailable();
    // Cleared first, so that CPU mode, a failed check and an unsuitable device all leave null.
    param.device = nullptr;
    if (param.device_mode != DEVICE_MODE_OPENCL)
        return RESULT_OK;
    if (!param.opencl_device)
        return selectOpenCLDevice(&param.device, error.buffer());

    bool suitable = false;
    const int result = checkOpenCLDevice(param.opencl_device, &suitable, error.buffer());
    if (result == RESULT_OK && suitable)
        param.device = param.opencl_device;
    return result;
}

bool needsHostCopy(const PlexaParam& param, ErrorText& error)
{
    // The device must answer the vendor query; which vendor it names does not matter.
    bool isNvidia = false;
    return param.device && !param.opencl_context &&
           isNvidiaOpenCLDevice(param.device, &isNvidia, error.buffer()) == RESULT_OK;
}

} // namespace talvo_plexa
