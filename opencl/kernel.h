// Creating and launching kernels. Every function returns an OpenCL code, which its caller turns into a message.
#pragma once

#include "opencl/object.h"
#include "opencl/program_cache.h"
#include "opencl/resource.h"

#include <array>
#include <type_traits>

namespace talvo_plexa {

/// A launch size of one or two dimensions; the default, as a local size, leaves the choice to the runtime.
struct WorkSize {
    WorkSize() = default;
    WorkSize(size_t x) : dimensions(1), size{x, 1} {}
    WorkSize(size_t x, size_t y) : dimensions(2), size{x, y} {}

    cl_uint dimensions = 0;
    std::array<size_t, 2> size{};
};

/// The argument for a `__local` pointer.
struct LocalMemory {
    size_t bytes;
};

template <class T>
cl_int setKernelArg(cl_kernel kernel, cl_uint index, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, double>);
    return cl().clSetKernelArg(kernel, index, sizeof value, &value);
}

inline cl_int setKernelArg(cl_kernel kernel, cl_uint index, const ClMemory& memory)
{
    return setKernelArg(kernel, index, memory.get());
}

inline cl_int setKernelArg(cl_kernel kernel, cl_uint index, LocalMemory local)
{
    return cl().clSetKernelArg(kernel, index, local.bytes, nullptr);
}

/// Sets the arguments from index 0 on, and returns the bitwise OR of the codes.
template <class... Args>
cl_int setKernelArgs(cl_kernel kernel, const Args&... args)
{
    cl_uint index = 0;
    cl_int errors = CL_SUCCESS;
    ((errors |= setKernelArg(kernel, index++, args)), ...);
    return errors;
}

/// With a profiler, the launch is recorded there under `name`.
cl_int enqueueKernel(cl_command_queue queue, cl_kernel kernel, WorkSize global, WorkSize local = {},
                     ClProfiler* profiler = nullptr, const char* name = nullptr);

/// Sets every argument, and enqueues the kernel when all were accepted.
template <class... Args>
cl_int launchKernel(cl_command_queue queue, cl_kernel kernel, WorkSize global, WorkSize local, const Args&... args)
{
    const cl_int errors = setKernelArgs(kernel, args...);
    return errors != CL_SUCCESS ? errors : enqueueKernel(queue, kernel, global, local);
}

/// Builds `source` for the resource's device through the program cache.
cl_int buildProgram(ClProgram& program, const ClResource& resource, const char* source, const char* options = nullptr);

cl_int createKernel(ClKernel& kernel, const ClProgram& program, const char* name);

/// The largest work-group with which the device can run this kernel.
cl_int getKernelWorkGroupSize(cl_kernel kernel, cl_device_id device, size_t& size);

/// A program with one kernel.
class ClKernelHolder {
public:
    cl_int create(const ClResource& resource, const char* source, const char* kernelName,
                  const char* options = nullptr);

    /// The bitwise OR of the two releases' codes.
    cl_int release();

    cl_kernel kernel() const { return kernel_.get(); }

private:
    ClProgram program_;
    ClKernel kernel_;
};

} // namespace talvo_plexa
