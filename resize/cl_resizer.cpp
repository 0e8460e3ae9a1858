/*
 * Resizes or crops planar frames on an OpenCL device, a stripe of output rows at a time.
 * initializeBackEnd() checks the device and builds the kernels for one pattern, and
 * checkRunnable() then tests that there is one to launch. Filtered rows go through resizeRows(),
 * plain copies through cropRows() and bars through clearRows(), and these meet in enqueue(). A
 * filtered row may take its lines from two stripes, the held one and the current one.
 */
#include "resize/cl_resizer.h"

#include "opencl/device.h"
#include "resize/resizer_program.h"

namespace talvo_plexa {
namespace {

using enum ModuleStatus;

/// A resize is cut into runs of rows until each compute unit has this many work groups to switch between ...
constexpr size_t kGroupsPerComputeUnit = 16;
/// ... but no finer than this, because each run filters a dozen lines before it writes its first row.
constexpr size_t kMinRowsPerGroup = 16;

} // namespace

// Arguments are bound by position, so their order and types must match the kernel's parameters. A
// launch keeps the values set when it was queued, so a kernel can be set again at once for the
// next plane, but not by two threads at the same time.
template <class... Args>
ModuleStatus Resizer::enqueue(cl_command_queue queue, const ClKernel& kernel, WorkSize global, WorkSize local,
                              const Args&... args)
{
    if (setKernelArgs(kernel.get(), args...) != CL_SUCCESS)
        return fail(ClError, "Failed to clSetKernelArg()");
    return enqueueKernel(queue, kernel.get(), global, local) == CL_SUCCESS ? Ok : refuseLaunch();
}

bool Resizer::knowsPattern(uint32_t number) const
{
    // 23, 26 and 29, the vertical de-squeezes, have no program.
    return findPattern(number) || number == 23 || number == 26 || number == 29 || number == kReservedPattern;
}

FixedResizer::StripePlan Resizer::planStripes(const CommonParam& common, const ResizeJob& job) const
{
    uint64_t rows = getStripeRows(common.srcDesc);
    if (job.family) {
        // The frame's first stripe also starts the rows whose taps reach above it.
        const FilterTable& filter = *job.filters.vertical;
        // Rounded up so that a part of a row still gets room: with 4 inputs and 3 outputs, 101
        // lines including the margin give 75.75, hence 76 rows.
        rows = ceilDiv((rows + kFilterMargin) * filter.outputs, filter.inputs);
        rows = std::clamp<uint64_t>(rows, job.barRows, job.dstHeight);
    }
    return {common.dstBufferType, rows, 1};
}

ModuleStatus Resizer::initializeBackEnd(const CommonParam& common, const ResizerParam&)
{
    if (!common.clResource)
        return fail(InvalidParameter, "init_by_common_param erros");
    const ClResource& resource = *common.clResource;

    cl_device_type type = 0;
    if (getDeviceInfo(resource.device, CL_DEVICE_TYPE, type) != CL_SUCCESS || type == CL_DEVICE_TYPE_CPU)
        return fail(InvalidState, "Resizer not supported on OpenCL CPU Device.");
    // Other destinations initialize without a kernel, and checkRunnable() turns them down later.
    if (common.dstBufferType != BufferType::ClBuffer)
        return Ok;

    if (getDeviceInfo(resource.device, CL_DEVICE_MAX_COMPUTE_UNITS, computeUnits_) != CL_SUCCESS)
        return fail(ClError, "init_by_common_param erros");
    const ModuleStatus status = buildKernels(resource);
    return status == Ok ? Ok : refuseModuleParam(status);
}

ModuleStatus Resizer::buildKernels(const ClResource& resource)
{
    if (patternNumber_ == kReservedPattern)
        return fail(NotSupportedYet, "not supported pattern yet");
    if (!job_)
        return Ok;

    const ResizerProgram program = makeResizerProgram(patternNumber_, *job_, isNvidiaDevice(resource.device));
    if (buildProgram(program_, resource, program.source.c_str(), program.options.c_str()) != CL_SUCCESS)
        return fail(ClError, "Failed to create program");
    TALVO_PLEXA_TRY(addKernel(kernel_, program.kernelName));
    if (job_->barRows > 0)
        TALVO_PLEXA_TRY(addKernel(barKernel_, kBarKernelName));

    if (getKernelWorkGroupSize(kernel_.get(), resource.device, workGroupSize_) != CL_SUCCESS)
        return ClError;
    workGroupSize_ = std::min(workGroupSize_, kResizerWorkGroupSize);
    return Ok;
}

ModuleStatus Resizer::addKernel(ClKernel& kernel, const char* name)
{
    return createKernel(kernel, program_, name) == CL_SUCCESS ? Ok
                                                              : fail(ClError, "Failed to clCreateKernel(%s)", name);
}

ModuleStatus Resizer::uninitialize()
{
    // A failed release is reported, but the later ones still run. The program can go first because
    // OpenCL keeps it until its kernels are gone.
    if (const cl_int error = program_.release(); error != CL_SUCCESS)
        fail(Ok, "Failed to release program: %d", error);
    for (ClKernel* kernel : {&kernel_, &barKernel_}) {
        if (const cl_int error = kernel->release(); error != CL_SUCCESS)
            fail(Ok, "Failed to clReleaseKernel(): %d", error);
    }
    return ModuleBase::uninitialize();
}

ModuleStatus Resizer::checkRunnable()
{
    // buildKernels() makes kernel_ only when there is a job, so this test has to come before job_
    // is read.
    if (!kernel_)
        return refuseLaunch();
    const bool needsFloat = job_->family == ResizeFamily::HalfVertical || job_->family == ResizeFamily::Half ||
                            job_->family == ResizeFamily::FourToThree;
    return needsFloat && job_->srcFormat != VideoFormat::RgbF32 ? refuseInputFormat() : Ok;
}

bool Resizer::isDue(int row, const SourceStripe& held) const
{
    // Nothing of a stripe is kept on the device, so a row cannot wait beyond its first line.
    return job_->firstLine(row) < held.endLine;
}

ModuleStatus Resizer::cropRows(cl_command_queue queue, const IVideoBuffer& src, int skipLines, IVideoBuffer& dst)
{
    if (src.getBufferType() != BufferType::ClBuffer)
        return InvalidState;

    const uint32_t sampleBytes = job_->bytesPerSample;
    const cl_uint pairs = dst.getDataSize(0) / sampleBytes / 2;
    // The global size is a multiple of the group size, so 1000 pairs in groups of 64 launch 1024
    // items, and the true count goes along as an argument. The start is counted in samples over
    // rows without padding: width 1920, 2 skipped lines and 8 cropped columns give 3848.
    return enqueue(queue, kernel_, roundUp<size_t>(pairs, workGroupSize_), workGroupSize_, src.clMemory(0),
                   src.clMemory(1), src.clMemory(2), dst.clMemory(0), dst.clMemory(1), dst.clMemory(2), pairs,
                   job_->dstWidth, job_->srcWidth * skipLines + job_->cropLeft, job_->srcWidth,
                   src.getStorageOffset(0) / sampleBytes, dst.getStorageOffset(0) / sampleBytes);
}

ModuleStatus Resizer::clearRows(cl_command_queue queue, IVideoBuffer& dst)
{
    const size_t samples = dst.getDataSize(0) / sizeof(float);
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        TALVO_PLEXA_TRY(enqueue(queue, barKernel_, samples, {}, dst.clMemory(p), dst.storageUnits(p)));
    return Ok;
}

ModuleStatus Resizer::resizeRows(cl_command_queue queue, const SourceStripe& held, const SourceStripe& current,
                                 RowRange rows, IVideoBuffer& dst)
{
    if (rows.count == 0)
        return Ok;
    const ResizeJob& job = *job_;
    const int endRow = rows.first + rows.count;
    // Taps below the frame need no line of their own, hence the limit: a last line of 1085 in a
    // frame of 1080 counts as 1079, which an endLine of 1080 covers. An empty current stripe is
    // tested too, so its endLine must also lie past that line.
    if (std::min(job.lastLine(endRow - 1), job.srcHeight - 1) >= current.endLine)
        return fail(InvalidState, "stripe of %d lines is shorter than the filter", current.endLine - current.firstLine);

    // A band is one group wide. Width 1920 in groups of 64 makes 30 bands, and 10 compute units
    // want 160 groups, so 5 runs: 270 rows are cut into 54 per group. For 40 rows the minimum of
    // 16 applies and 3 runs remain. At least one run is kept, as the next line divides by it.
    const size_t bands = ceilDiv<size_t>(job.dstWidth, workGroupSize_);
    const size_t runs = std::max<size_t>(kGroupsPerComputeUnit * computeUnits_ / bands, 1);
    const size_t rowsPerGroup = std::max(ceilDiv<size_t>(rows.count, runs), kMinRowsPerGroup);
    const WorkSize global{bands * workGroupSize_, ceilDiv<size_t>(rows.count, rowsPerGroup)};

    // While draining there is no current stripe, and the kernel reads none.
    const SourceStripe& next = current.empty() ? held : current;
    const uint32_t sampleBytes = job.bytesPerSample;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        TALVO_PLEXA_TRY(enqueue(queue, kernel_, global, {workGroupSize_, 1}, held.address[p],
                                held.storageOffset[p] / sampleBytes, held.firstLine, next.address[p],
                                next.storageOffset[p] / sampleBytes, current.firstLine, job.srcWidth, job.srcHeight,
                                job.cropLeft, job.cropTop, job.lastColumn, job.black, job.invRange, dst.clMemory(p),
                                dst.storageUnits(p), job.dstWidth, rows.first, endRow, static_cast<int>(rowsPerGroup)));
    }
    return Ok;
}

ModulePtr createResizer()
{
    return makeModule<Resizer>();
}

} // namespace talvo_plexa
