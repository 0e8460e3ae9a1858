/*
 * Builds one OpenCL program and launches its kernels on stripes of the raster. `create` picks the
 * picture kernel by input format, and a later launch must match that choice: `runCrop` after a
 * planar format, `runBicubic` after another. Both read sizes and rectangles from the shared
 * geometry at each launch, so it has to outlive this object.
 */
#include "resize/bicubic_cl.h"

#include "kernels/bicubic.cl.h"
#include "opencl/kernel.h"

namespace talvo_plexa {
namespace {

// Rectangles go to the kernels as they are.
static_assert(sizeof(FloatRect) == sizeof(cl_float4) && sizeof(IntRect) == sizeof(cl_int4));

/// Leaves the runtime a choice of work-group sizes at any width.
constexpr size_t kLaunchWidthMultiple = 4;

const char* pictureKernelName(VideoFormat inputFormat)
{
    switch (inputFormat) {
    case VideoFormat::RgbU16: return "kernel_cropInt16CL";
    case VideoFormat::RgbF32: return "kernel_cropFloat32CL";
    default: return "kernel_bicubicCL";
    }
}

} // namespace

// The first failure skips the steps after it and is the code returned. What was made before it
// stays in the members until `release`.
cl_int BicubicCL::create(const ClResource& resource, VideoFormat inputFormat)
{
    cl_int error = buildProgram(program_, resource, kernels::bicubic);
    if (error == CL_SUCCESS)
        error = createKernel(pictureKernel_, program_, pictureKernelName(inputFormat));
    if (error == CL_SUCCESS)
        error = createKernel(clearKernel_, program_, "kernel_clearRowsCL");
    return error;
}

cl_int BicubicCL::release()
{
    // `|` does not short-circuit, so both kernels are released even if one fails. The result is
    // `CL_SUCCESS`, which is 0, just when all went well; several failures mix their bits into a
    // number that may be no real code.
    const cl_int errors = pictureKernel_.release() | clearKernel_.release();
    return errors | program_.release();
}

cl_int BicubicCL::runBicubic(cl_command_queue queue, const IVideoBuffer& src, uint32_t srcLinesDone,
                             IVideoBuffer& dst) const
{
    const BicubicParam& param = geometry_.param();
    // A width of 1918 launches 1920 items a row, so `dstWidth` goes along as an argument to tell
    // the real columns from the surplus.
    const WorkSize global(roundUp(size_t{param.dstWidth}, kLaunchWidthMultiple), dst.getDataLines(0));
    const auto firstColumn = static_cast<cl_int>(geometry_.imageColumns().first);
    const cl_float2 scale{{geometry_.columns().scale(), geometry_.rows().scale()}};
    return launchKernel(queue, pictureKernel_.get(), global, {},                        //
                        src.clMemory(0), src.storageRows(0), srcLinesDone, firstColumn, //
                        dst.clMemory(0), dst.clMemory(1), dst.clMemory(2), dst.storageRows(0),
                        dst.getDataLineOffset(0), //
                        param.coef, param.srcRectF, param.dstWidth, param.dstRectF, geometry_.area(), param.srcHeight,
                        scale);
}

cl_int BicubicCL::runCrop(cl_command_queue queue, const IVideoBuffer& src, uint32_t srcLinesDone,
                          IVideoBuffer& dst) const
{
    const BicubicParam& param = geometry_.param();
    // One item per pixel of the stripe, in one dimension: 1920 columns by 8 rows make 15360.
    return launchKernel(queue, pictureKernel_.get(), size_t{param.dstWidth} * dst.getDataLines(0), {},       //
                        src.clMemory(0), src.clMemory(1), src.clMemory(2), src.storageRows(0), srcLinesDone, //
                        dst.clMemory(0), dst.clMemory(1), dst.clMemory(2), dst.storageRows(0),
                        dst.getDataLineOffset(0), //
                        param.srcWidth, geometry_.croppedArea(), param.dstWidth, geometry_.area());
}

cl_int BicubicCL::runClear(cl_command_queue queue, IVideoBuffer& dst) const
{
    // Counting in 16-bit words suits both sample sizes: 100 floats are 400 bytes, hence 200 items.
    // Plane 0 gives the size and offset for all three planes.
    constexpr uint32_t kWordBytes = sizeof(cl_ushort);
    return launchKernel(queue, clearKernel_.get(), dst.getDataSize(0) / kWordBytes, {}, //
                        dst.clMemory(0), dst.clMemory(1), dst.clMemory(2), dst.getStorageOffset(0) / kWordBytes);
}

} // namespace talvo_plexa
