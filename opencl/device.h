// Which OpenCL devices the library accepts, and which one it picks.
//
// The functions that take `errorText` return 0, or -1 with a message in it; an empty span drops the message.
#pragma once

#include "opencl/api.h"

#include <cstdint>
#include <span>

namespace talvo_plexa {

int getOpenCLDeviceName(cl_device_id device, char* name, uint32_t size, std::span<char> errorText);

/// A suitable device is a GPU of OpenCL 1.1 or later, not Intel's, with 2D images at least 16384 pixels wide.
/// Returns 0 whatever the verdict.
int checkOpenCLDevice(cl_device_id device, bool* supported, std::span<char> errorText);

/// Suitable, and of that vendor.
int isAppleOpenCLDevice(cl_device_id device, bool* result, std::span<char> errorText);
int isNvidiaOpenCLDevice(cl_device_id device, bool* result, std::span<char> errorText);

/// The vendor test alone, by which modules choose program variants; false when the device cannot be asked.
bool isNvidiaDevice(cl_device_id device);

/// Picks the first suitable GPU of the last platform that has one.
int selectOpenCLDevice(cl_device_id* device, std::span<char> errorText);

/// One fixed-size property of a device; returns the OpenCL code.
template <class T>
cl_int getDeviceInfo(cl_device_id device, cl_device_info what, T& value)
{
    return cl().clGetDeviceInfo(device, what, sizeof value, &value, nullptr);
}

} // namespace talvo_plexa
