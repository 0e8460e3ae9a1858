/*
 * Holds the setup and launch steps shared by the simple debayers. `attach` comes first, because
 * `buildKernel` uses the resource it stores, and `launch` needs the kernel built.
 */
#include "debayer/opencl/simple_module.h"

#include "kernels/debayer_simple.cl.h"

namespace talvo_plexa {

ModuleStatus SimpleModule::attach(const CommonParam* common, const void* moduleParam)
{
    // Refuses a second initialization until the module has been uninitialized.
    if (state_ != ModuleState::Uninitialized)
        return ModuleStatus::InvalidState;
    if (!common || !moduleParam)
        return ModuleStatus::InvalidParameter;
    bufferType_ = common->dstBufferType;
    if (onDevice()) {
        if (!common->clResource)
            return ModuleStatus::InvalidParameter;
        resource_ = *common->clResource;
    }
    return ModuleStatus::Ok;
}

ModuleStatus SimpleModule::setLevels(uint32_t black, uint32_t white)
{
    if (!areUsableLevels(black, white))
        return ModuleStatus::InvalidParameter;
    black_ = static_cast<int32_t>(black);
    white_ = static_cast<int32_t>(white);
    return ModuleStatus::Ok;
}

ModuleStatus SimpleModule::buildKernel(const char* name)
{
    // The size query runs only on a kernel that was created; if either step fails, the kernel is
    // released.
    if (kernel_.create(resource_, kernels::debayer_simple, name) == CL_SUCCESS &&
        getKernelWorkGroupSize(kernel_.kernel(), resource_.device, maxGroupSize_) == CL_SUCCESS)
        return ModuleStatus::Ok;
    kernel_.release();
    return ModuleStatus::ClError;
}

ModuleStatus SimpleModule::launch(cl_command_queue queue, cl_int argumentErrors, size_t items, size_t groupSize) const
{
    // The codes were combined with OR, so nonzero means at least one argument failed.
    if (argumentErrors != CL_SUCCESS)
        return ModuleStatus::ClError;
    // The global size is rounded up to a multiple of the group size: 1000 items in groups of 64
    // become 1024.
    const cl_int error = groupSize == 0 ? enqueueKernel(queue, kernel_.kernel(), items)
                                        : enqueueKernel(queue, kernel_.kernel(), roundUp(items, groupSize), groupSize);
    return error == CL_SUCCESS ? ModuleStatus::Ok : ModuleStatus::ClError;
}

} // namespace talvo_plexa
