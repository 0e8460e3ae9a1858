/*
 * Wraps the OpenCL calls for one kernel and turns their result codes into module statuses. After
 * init() has supplied the device, context and error text, buildKernel() must succeed before
 * arguments are set or the kernel is launched. Most calls pass through check(), which writes the
 * failing entry point and its code into the shared error text. Launches go to the queue held in
 * the resource, which setQueue() can replace between them.
 */
#include "colorconv/opencl/cl_kernel_helper.h"

namespace talvo_plexa {

void ClKernelHelper::init(const ClResource& resource, ErrorText& error)
{
    resource_ = resource;
    // Only the address is kept, so the error text must outlive this helper's use. Every failure
    // path dereferences it.
    error_ = &error;
}

ModuleStatus ClKernelHelper::buildKernel(const char* source, const char* kernelName)
{
    // Both objects are built in locals and moved into the members at the very end, so that each
    // early return leaves the members untouched. The new kernel starts without arguments, and all
    // of them must be set before it is launched.
    ClProgram program;
    if (const cl_int code = buildProgram(program, resource_, source); code != CL_SUCCESS)
        return error_->fail(ModuleStatus::ClError, "Failed to create program: %d", code);
    ClKernel kernel;
    TALVO_PLEXA_TRY(check(createKernel(kernel, program, kernelName), "clCreateKernel"));
    if (!reportsLimits(kernel.get()))
        return error_->fail(ModuleStatus::ClError, "Failed to get work group size attribute");

    kernel_ = std::move(kernel);
    program_ = std::move(program);
    return ModuleStatus::Ok;
}

/// The runtime chooses the work-groups of every launch, so it must be able to tell its limits.
bool ClKernelHelper::reportsLimits(cl_kernel kernel) const
{
    // The values themselves are thrown away: their types only give the size of the answer, and all
    // that counts is whether the query succeeds.
    const auto answers = [&](cl_device_info what, auto value) {
        return cl().clGetDeviceInfo(resource_.device, what, sizeof value, &value, nullptr) == CL_SUCCESS;
    };
    size_t workGroupSize = 0;
    return answers(CL_DEVICE_MAX_COMPUTE_UNITS, cl_uint{}) &&
           answers(CL_DEVICE_MAX_WORK_ITEM_SIZES, std::array<size_t, 3>{}) &&
           getKernelWorkGroupSize(kernel, resource_.device, workGroupSize) == CL_SUCCESS;
}

ModuleStatus ClKernelHelper::createBuffer(size_t bytes, ClMemory& buffer)
{
    const cl_int code = createClBuffer(buffer, resource_.context, CL_MEM_READ_ONLY, bytes);
    const ModuleStatus status = check(code, "clCreateBuffer");
    // check() has already written the message. This only replaces the general status for the two
    // codes that mean exhausted memory, so CL_OUT_OF_HOST_MEMORY gives OutOfMemory while the text
    // still names clCreateBuffer.
    switch (code) {
    case CL_MEM_OBJECT_ALLOCATION_FAILURE: return ModuleStatus::ClAllocFailed;
    case CL_OUT_OF_HOST_MEMORY: return ModuleStatus::OutOfMemory;
    default: return status;
    }
}

ModuleStatus ClKernelHelper::writeBuffer(const ClMemory& buffer, size_t bytes, const void* contents)
{
    // CL_TRUE makes the call wait, so the caller may free or change the contents on return. The
    // write starts at offset 0 and may be shorter than the buffer.
    return check(
        cl().clEnqueueWriteBuffer(resource_.queue, buffer.get(), CL_TRUE, 0, bytes, contents, 0, nullptr, nullptr),
        "clEnqueueWriteBuffer");
}

ModuleStatus ClKernelHelper::releaseMem(ClMemory& buffer)
{
    return check(buffer.release(), "clReleaseMemObject");
}

ModuleStatus ClKernelHelper::enqueue(size_t workItems)
{
    return check(enqueueKernel(resource_.queue, kernel_.get(), workItems, {}, resource_.profiler, "colorconv"),
                 "clEnqueueNDRangeKernel");
}

ModuleStatus ClKernelHelper::release()
{
    ModuleStatus status = check(kernel_.release(), "clReleaseKernel");
    // The program is released even if releasing the kernel failed.
    keepFirstFailure(status, check(program_.release(), "clReleaseProgram"));
    return status;
}

ModuleStatus ClKernelHelper::check(cl_int code, const char* entryPoint)
{
    if (code == CL_SUCCESS)
        return ModuleStatus::Ok;
    return error_->fail(ModuleStatus::ClError, "Failed to %s(): %d", entryPoint, code);
}

} // namespace talvo_plexa
