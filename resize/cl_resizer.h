/*
 * Declares the OpenCL back end whose overrides supply FixedResizer with the device checks, the
 * stripe sizes and the launches. The kernels and sizes below are set up once by buildKernels() and
 * then read for each launch.
 */
#pragma once

#include "opencl/kernel.h"
#include "resize/fixed_resizer.h"

namespace talvo_plexa {

/// The fixed-ratio resizer on an OpenCL device.
class Resizer : public FixedResizer {
public:
    ModuleStatus uninitialize() override;
    // resizeRows() reads the stripe before the current one again, so that buffer must stay
    // unchanged until the rows that begin in it are done.
    uint32_t holdsPreviousSource() const override { return 1; }

private:
    bool knowsPattern(uint32_t number) const override;
    const ResizePattern* findPattern(uint32_t number) const override { return getResizePattern(number); }
    StripePlan planStripes(const CommonParam& common, const ResizeJob& job) const override;
    ModuleStatus initializeBackEnd(const CommonParam& common, const ResizerParam& param) override;
    ModuleStatus checkRunnable() override;
    bool isDue(int row, const SourceStripe& held) const override;
    ModuleStatus cropRows(cl_command_queue queue, const IVideoBuffer& src, int skipLines, IVideoBuffer& dst) override;
    ModuleStatus clearRows(cl_command_queue queue, IVideoBuffer& dst) override;
    ModuleStatus resizeRows(cl_command_queue queue, const SourceStripe& held, const SourceStripe& current,
                            RowRange rows, IVideoBuffer& dst) override;

    ModuleStatus buildKernels(const ClResource& resource);
    ModuleStatus addKernel(ClKernel& kernel, const char* name);
    ModuleStatus refuseLaunch() { return fail(ModuleStatus::ClError, "Failed to clEnqueueNDRangeKernel()"); }

    template <class... Args>
    ModuleStatus enqueue(cl_command_queue queue, const ClKernel& kernel, WorkSize global, WorkSize local,
                         const Args&... args);

    ClProgram program_;
    ClKernel kernel_, barKernel_;
    // Both numbers stay 0 until the kernels are built. resizeRows() divides by the group size, so
    // it must not run before that.
    size_t workGroupSize_ = 0;
    cl_uint computeUnits_ = 0;
};

} // namespace talvo_plexa
