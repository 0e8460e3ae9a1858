// An OpenCL layer that stands between the tests and the real runtime.
//
// It makes a CPU runtime pass for a GPU that the library accepts, counts what the library does, prints the log of a
// failed build, and makes calls fail on request. When the process ends, it appends its launches to the file that
// TALVO_PLEXA_LAUNCH_RECORD names, if any.
#pragma once

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 110
#endif
#include <CL/cl.h>

#include <map>
#include <string>
#include <string_view>

namespace talvo_plexa::test {

/// Counts from its construction on.
class ClSpy {
public:
    using Counts = std::map<std::string, size_t, std::less<>>;

    ClSpy();

    /// Successful launches of the kernel with this name; of any kernel when it is empty.
    size_t launches(std::string_view kernelName = {}) const;

    /// Calls of an entry point such as "clEnqueueMarker"; of any when it is empty.
    size_t calls(std::string_view entryPoint = {}) const;

    /// References to contexts, queues, memory, programs, kernels and events taken, less those given back.
    long leakedReferences() const;

private:
    Counts calls_, launches_;
    long references_;
};

/// While it lives, one call of `entryPoint` fails with `error`, after `skipped` have gone through. An empty name
/// stands for every entry point but the releases. A failing release, wait or finish still does its work.
class ClFailure {
public:
    explicit ClFailure(std::string_view entryPoint, size_t skipped = 0, cl_int error = CL_OUT_OF_RESOURCES);
    ~ClFailure();
    ClFailure(const ClFailure&) = delete;
    ClFailure& operator=(const ClFailure&) = delete;

    /// The entry point that failed; empty until then.
    std::string failedCall() const;
};

/// While it lives, every device answers `what` with this value. A faked `CL_DEVICE_MAX_WORK_GROUP_SIZE` also limits
/// each kernel's work-group size and refuses larger launches.
class FakeDeviceInfo {
public:
    FakeDeviceInfo(cl_device_info what, const char* text);
    FakeDeviceInfo(cl_device_info what, cl_ulong number);
    ~FakeDeviceInfo();
    FakeDeviceInfo(const FakeDeviceInfo&) = delete;
    FakeDeviceInfo& operator=(const FakeDeviceInfo&) = delete;

private:
    cl_device_info what_;
};

} // namespace talvo_plexa::test
