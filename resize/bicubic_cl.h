#pragma once

#include "opencl/object.h"
#include "opencl/resource.h"
#include "resize/bicubic_geometry.h"

namespace talvo_plexa {

/// The bicubic stage on an OpenCL device. Each `run` fills the stripe that `dst` declares, and returns an OpenCL code.
class BicubicCL {
public:
    explicit BicubicCL(const BicubicGeometry& geometry) : geometry_(geometry) {}

    cl_int create(const ClResource& resource, VideoFormat inputFormat);
    cl_int release();

    /// `srcLinesDone` is the frame row at which `src` starts.
    cl_int runBicubic(cl_command_queue queue, const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst) const;
    cl_int runCrop(cl_command_queue queue, const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst) const;
    cl_int runClear(cl_command_queue queue, IVideoBuffer& dst) const;

private:
    const BicubicGeometry& geometry_;
    ClProgram program_;
    ClKernel pictureKernel_; ///< Rescales or crops, by the input format.
    ClKernel clearKernel_;
};

} // namespace talvo_plexa
