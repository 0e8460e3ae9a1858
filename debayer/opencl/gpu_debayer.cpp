// What the engine's kernel sets have in common.
#include "debayer/opencl/gpu_debayer.h"

#include "debayer/opencl/kernel_arguments.h"
#include "opencl/device.h"

namespace talvo_plexa {
namespace {

// Null for the linear curve, whose programs are thus built without options. The other two pass the
// name of a curve, which the kernel source itself has to define.
const char* getBuildOptions(ToneCurve curve)
{
    switch (curve) {
    case ToneCurve::Power: return "-D TONE_CURVE=TONE_POWER";
    case ToneCurve::Logarithmic: return "-D TONE_CURVE=TONE_LOGARITHMIC";
    default: return nullptr;
    }
}

} // namespace

CGpuDebayer::CGpuDebayer(cl_context context, cl_command_queue queue, cl_device_id device)
    : context_(context), queue_(queue), device_(device)
{
}

void CGpuDebayer::releaseResources()
{
    objects_ = {};
}

ModuleStatus CGpuDebayer::checkDevice(HifiText& text)
{
    text.front() = '\0';
    if (isCpuDevice(device_))
        return failEngine(text, "Not Supported OpenCL Cpu Device.");
    nonNvidia_ = !isNvidiaDevice(device_);
    current_ = 0;
    return ModuleStatus::Ok;
}

ModuleStatus CGpuDebayer::createBuffers(std::initializer_list<NamedBuffer> buffers, size_t bytes, HifiText& text)
{
    for (const NamedBuffer& buffer : buffers) {
        if (createClBuffer(*buffer.memory, context_, CL_MEM_READ_WRITE, bytes) != CL_SUCCESS) {
            failEngine(text, "CL Memory Alloc error (%s)", buffer.label);
            // failEngine() writes the text, but its InvalidState is dropped here, so that a caller
            // can tell a failed allocation from other failures. Buffers created before this one
            // stay in objects_.
            return ModuleStatus::ClAllocFailed;
        }
    }
    return ModuleStatus::Ok;
}

ModuleStatus CGpuDebayer::createWorkBuffers(size_t count, size_t bytes, HifiText& text)
{
    // In the order of Work, which has no A5: index 4 is A6. A count of 4 creates A1 to A4, and a
    // count above kWorkCount would run past both arrays.
    constexpr std::array<const char*, kWorkCount> kLabels{"A1", "A2", "A3", "A4", "A6", "A7", "A8"};
    for (size_t i = 0; i < count; ++i)
        TALVO_PLEXA_TRY(createBuffers({{&objects_.work[i], kLabels[i]}}, bytes, text));
    return ModuleStatus::Ok;
}

ModuleStatus CGpuDebayer::createToneTablesFor(ToneCurve curve, HifiText& text)
{
    if (curve == ToneCurve::Linear)
        return ModuleStatus::Ok;
    cl_int error = CL_SUCCESS;
    const ModuleStatus status = createToneTables(objects_.toneTables, context_, curve, black_, white_, error);
    if (status == ModuleStatus::ClAllocFailed)
        failEngine(text, "CL Memory Alloc error (tone tables)");
    return status;
}

ModuleStatus CGpuDebayer::buildProgram(Pass pass, std::string_view source, ToneCurve curve, const char* message,
                                       HifiText& text)
{
    // createKernel() looks here for its program, so a build has to precede its kernels and stays
    // in force until the next build.
    latestProgram_ = pass;
    return check(buildScrambledProgramCached(objects_.programs[pass].receive(), context_, device_, source.data(),
                                             source.size(), getBuildOptions(curve)),
                 message, text);
}

ModuleStatus CGpuDebayer::createKernel(Pass pass, const char* name, const char* message, HifiText& text)
{
    uint32_t groupSize = 0;
    objects_.kernels[pass] =
        createKernelChecked(objects_.programs[latestProgram_].get(), device_, name, &groupSize, text);
    if (!objects_.kernels[pass])
        return failEngine(text, message);
    // Launches use groups of kGroupSize, but the limit is checked only on the set's first kernel.
    // A device that does not tell gives 0, and as 0 < 64 it is refused too.
    if (pass == First && groupSize < kGroupSize)
        return failEngine(text,
                          "Work-group size too small for the device demosaic (CL_KERNEL_WORK_GROUP_SIZE) %d < %d.",
                          groupSize, kGroupSize);
    return ModuleStatus::Ok;
}

ModuleStatus CGpuDebayer::check(cl_int errors, const char* message, HifiText& text)
{
    // `errors` may be several codes ORed together, so it is compared with success and not printed.
    return errors == CL_SUCCESS ? ModuleStatus::Ok : failEngine(text, message);
}

cl_int CGpuDebayer::bindBlackPass(uint32_t width, const DebayerStripeJob& job)
{
    return setArguments(kernel(Black), 0, width, rows_, job.destination, job.rowOffset, job.frameRows);
}

ModuleStatus CGpuDebayer::launchBands(Pass pass, uint32_t band, const char* message, HifiText& text)
{
    // A width of 3840 with a band of 60 gives 3840 / 60 + 1 = 65 groups, or 4160 items. The extra
    // group takes the columns left over when the band does not divide the width.
    return launch(pass, size_t{width_ / band + 1} * kGroupSize, message, text);
}

ModuleStatus CGpuDebayer::launch(Pass pass, size_t items, const char* message, HifiText& text)
{
    // The global size is made a multiple of the group size, so 1080 items become 1088 and a kernel
    // meets up to 63 item numbers past the end.
    const cl_int error = enqueueKernel(queue_, kernel(pass), roundUp(items, kGroupSize), kGroupSize);
    return error == CL_SUCCESS ? ModuleStatus::Ok : failEngine(text, message, error);
}

ModuleStatus CGpuDebayer::finishStripe()
{
    // Turns 0 into 1 and 1 into 0. Callers get here only after their launches succeeded, so a
    // failed stripe leaves the roles as they were.
    current_ = 1 - current_;
    return ModuleStatus::Ok;
}

} // namespace talvo_plexa
