#pragma once

#include "opencl/kernel.h"
#include "pipeline/video_buffer.h"

namespace talvo_plexa {

/// Sharpens stripes on an OpenCL device. Every operation returns an OpenCL code.
class SharpnessCl {
public:
    cl_int initialize(const ClResource& resource);
    cl_int process(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst, float ratio) const;
    cl_int uninitialize() { return kernel_.release(); }

private:
    ClKernelHolder kernel_;
    size_t workGroupSize_ = 0;
};

} // namespace talvo_plexa
