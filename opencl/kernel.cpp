/*
 * Builds programs, creates their kernels and puts launches into a queue. buildProgram goes through
 * the program cache, createKernel then looks up one kernel in the result by name, and
 * ClKernelHolder runs the two in that order, skipping the second when the first fails.
 * enqueueKernel passes the event of a launch on to the profiler, if there is one.
 */
#include "opencl/kernel.h"

#include "opencl/profiler.h"

namespace talvo_plexa {

cl_int enqueueKernel(cl_command_queue queue, cl_kernel kernel, WorkSize global, WorkSize local, ClProfiler* profiler,
                     const char* name)
{
    // Requested only for a profiler, which takes over the reference; `name` must then not be null,
    // since it becomes a std::string.
    cl_event event = nullptr;
    const cl_int error = cl().clEnqueueNDRangeKernel(queue, kernel, global.dimensions, nullptr, global.size.data(),
                                                     local.dimensions ? local.size.data() : nullptr, 0, nullptr,
                                                     profiler ? &event : nullptr);
    if (error == CL_SUCCESS && profiler)
        profiler->record(name, event);
    return error;
}

cl_int buildProgram(ClProgram& program, const ClResource& resource, const char* source, const char* options)
{
    return buildProgramCached(program.receive(), resource.context, resource.device, source, options);
}

cl_int createKernel(ClKernel& kernel, const ClProgram& program, const char* name)
{
    cl_int error = CL_SUCCESS;
    kernel = ClKernel(cl().clCreateKernel(program.get(), name, &error));
    return error;
}

cl_int getKernelWorkGroupSize(cl_kernel kernel, cl_device_id device, size_t& size)
{
    return cl().clGetKernelWorkGroupInfo(kernel, device, CL_KERNEL_WORK_GROUP_SIZE, sizeof size, &size, nullptr);
}

cl_int ClKernelHolder::create(const ClResource& resource, const char* source, const char* kernelName,
                              const char* options)
{
    const cl_int error = buildProgram(program_, resource, source, options);
    return error != CL_SUCCESS ? error : createKernel(kernel_, program_, kernelName);
}

cl_int ClKernelHolder::release()
{
    const cl_int error = kernel_.release();
    // Runs even when the kernel's release failed. The result only tells zero from non-zero: -48 |
    // -44 gives -44, so one code can hide the other.
    return error | program_.release();
}

} // namespace talvo_plexa
