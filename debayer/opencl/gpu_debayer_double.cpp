// The engine's three kernel sets for the double-Bayer mosaic.
#include "debayer/opencl/gpu_debayer.h"

#include "debayer/opencl/kernel_arguments.h"
#include "kernels/debayer_double_8k.cl.h"
#include "kernels/debayer_double_8k_output.cl.h"
#include "kernels/debayer_double_black.cl.h"
#include "kernels/debayer_double_dlmmse.cl.h"
#include "kernels/debayer_double_standard.cl.h"

namespace talvo_plexa {
namespace {

constexpr ToneCurve kLinear = ToneCurve::Linear;
// Shared by the standard and the high-quality set, which both build debayer_double_black for it.
// The double-resolution set has a kernel name of its own.
constexpr const char* kBlackKernel = "DBRaw_DLMMSE_MakeBlack_kernel";

// In columns of the doubled width.
constexpr uint32_t kEstimationBand = 120;
// Used for red and blue at double resolution in place of 120: a width of 7680 gives 7680 / 112 + 1
// = 69 groups instead of 65.
constexpr uint32_t kCompletionBand = 112;

// The rows of floats that a line buffer has room for.
constexpr size_t kDlmmseLineRows = 16;
constexpr size_t kDoubledLineRows = 20;

// One float for each column and row, with 16 rows to spare: 7680 columns and 1080 rows take 1096 *
// 7680 * 4 = 33,669,120 bytes. With size_t parameters the product is not computed in 32 bits on a
// 64-bit host.
size_t getWorkBufferBytes(size_t width, size_t rows)
{
    constexpr size_t kExtraRows = 16;
    return (rows + kExtraRows) * width * sizeof(float);
}

// The array is spread over two argument slots, and the fixed index 14 in bindSamplePass() counts
// on that.
std::array<float, 2> getLevels(const DebayerStripeJob& job)
{
    return {static_cast<float>(job.black), static_cast<float>(job.white)};
}

} // namespace

// `width` is a parameter because the sets differ: the standard one passes 2 * width_, while in the
// high-quality one width_ is doubled already.
ModuleStatus CGpuDebayer::fillBlack(uint32_t width, const DebayerStripeJob& job, const char* message, HifiText& text)
{
    if (job.skipBlackFill)
        return ModuleStatus::Ok;
    if (const cl_int errors = bindBlackPass(width, job); errors != CL_SUCCESS)
        return failEngine(text, message, errors);
    // The items are rows here, not columns.
    return launch(Black, rows_, message, text);
}

// ---- Standard

ModuleStatus CGpuDebayer::initializeStandard(HifiText& text)
{
    // checkDevice() is not called, since this set uses neither nonNvidia_ nor the line sets.
    // `text` is therefore not emptied here either.
    if (isCpuDevice(device_))
        return failEngine(text, "Not Supported OpenCL CPU Device");
    TALVO_PLEXA_TRY(buildProgram(First, kernels::debayer_double_standard, kLinear, "C Program(STD GPU)", text));
    TALVO_PLEXA_TRY(createKernel(First, "oclTest001", "C Kernel(STD GPU)", text));
    TALVO_PLEXA_TRY(bindSize(First, "Set Kernel0 Arg(STD)", text));
    // This build redirects createKernel() to the black program, so the first kernel has to exist
    // by now.
    TALVO_PLEXA_TRY(buildProgram(Black, kernels::debayer_double_black, kLinear, "C Program2(STD)", text));
    return createKernel(Black, kBlackKernel, "C Kernel2(STD)", text);
}

ModuleStatus CGpuDebayer::processStandard(const DebayerStripeJob& job, HifiText& text)
{
    const auto bind = [&](const char* group, cl_uint first, const auto&... args) {
        const cl_int errors = setArguments(kernel(First), first, args...);
        return errors == CL_SUCCESS ? ModuleStatus::Ok
                                    : failEngine(text, "Debayer Kernel SetKernel Error-%s %d.", group, errors);
    };
    // A stand-in for a missing neighbour is never read, but must be a buffer.
    const PerPlane<cl_mem> next = job.next.value_or(job.previous.value_or(job.current));
    // Slots 0 and 1 were bound at set-up. Each set of planes fills three slots: 2 to 5 are local
    // memory and levels, 6 to 8 the current planes, which is why the next group starts at 9.
    TALVO_PLEXA_TRY(bind("4/7", 2, LocalMemory{1680}, LocalMemory{784}, job.black, job.white, job.current));
    TALVO_PLEXA_TRY(bind("9/11", 9, job.destination));
    TALVO_PLEXA_TRY(bind("12/14", 12, next));
    // Without a previous stripe the next one is passed, and without either of them both are the
    // current stripe.
    TALVO_PLEXA_TRY(bind("15/17", 15, job.previous.value_or(next), job.rowOffset, job.frameRows));
    TALVO_PLEXA_TRY(launchBands(First, kBand, "Standard Debayer Kernel 0 Execution Error:%d.", text));
    return fillBlack(2 * width_, job, "Standard  Debayer Kernel 1 Execution Error:%d", text);
}

// ---- What high quality and double resolution share

ModuleStatus CGpuDebayer::bindSize(Pass pass, const char* message, HifiText& text)
{
    return check(setArguments(kernel(pass), 0, width_, rows_), message, text);
}

ModuleStatus CGpuDebayer::bindSamplePass(HifiText& text)
{
    // Fills slots 0 to 5, then 14 and 15, and leaves the others to bindSampleSources(). A kernel
    // keeps its arguments between launches, so these are bound once per set-up.
    const cl_int errors = setArguments(kernel(First), 0, work(A1), work(A2), width_, width_, rows_, LocalMemory{1056});
    return check(errors | setArguments(kernel(First), 14, work(A3), work(A4)), "Set Kernel Arg (A1)", text);
}

ModuleStatus CGpuDebayer::bindFusionPass(HifiText& text)
{
    const LocalMemory local{nonNvidia_ ? 3616u : 7200u};
    // This pass takes nothing from a stripe except through the work buffers, so its arguments are
    // complete after set-up.
    return check(setArguments(kernel(Fusion), 0, work(A3), work(A4), work(A1), work(A2), width_, rows_, local),
                 "HIFI Set Kernel Arg (A2)", text);
}

ModuleStatus CGpuDebayer::bindRedAndBluePass(size_t firstLocalBytes, size_t secondLocalBytes, HifiText& text)
{
    // Fills slots 0 to 7. The arguments that change with a stripe follow from 8 on, so one more
    // here would move them.
    return check(setArguments(kernel(RedAndBlue), 0, work(A3), work(A4), width_, width_, rows_,
                              LocalMemory{firstLocalBytes}, LocalMemory{secondLocalBytes}, width_),
                 "HIFI Set Kernel Arg (A4)", text);
}

ModuleStatus CGpuDebayer::bindSampleSources(const DebayerStripeJob& job, HifiText& text)
{
    // After the fixed arguments: the previous stripe, into which the picture is mirrored below a short last stripe,
    // the stripe's place in the frame, and the tone tables.
    text.front() = '\0';
    // Slots 6 to 13 are three current planes, three next ones and two levels. Slots 16 to 18 are
    // the previous planes, and 19 to 21 the remaining three arguments. The indices must stay in
    // step with bindSamplePass().
    const cl_int errors =
        setArguments(kernel(First), 6, job.current, job.next.value_or(job.current), getLevels(job)) |
        setArguments(kernel(First), 16, job.previous.value_or(job.current), job.rowOffset, job.frameRows, toneTables());
    return check(errors, "HIFI Set Kernel Arg (B1)", text);
}

ModuleStatus CGpuDebayer::launchEstimation(uint32_t redAndBlueBand, HifiText& text)
{
    // All three passes are bound to A3 and A4, and the first two to A1 and A2 as well, so the
    // launches have to keep this order.
    TALVO_PLEXA_TRY(launchBands(First, kEstimationBand, "HIFI Debayer Kernel 0 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(Fusion, kEstimationBand, "HIFI Debayer Kernel 1 Execution Error:%d", text));
    return launchBands(RedAndBlue, redAndBlueBand, "HIFI Debayer Kernel 3 Execution Error:%d", text);
}

// ---- High quality

ModuleStatus CGpuDebayer::initializeDlmmse(HifiText& text)
{
    auto& [set0, set1] = objects_.lines;
    // Comes first: it empties `text`, makes line set 0 the current one, and sets nonNvidia_, by
    // which the bindings further down choose their local memory.
    TALVO_PLEXA_TRY(checkDevice(text));
    TALVO_PLEXA_TRY(createWorkBuffers(4, getWorkBufferBytes(width_, rows_), text));
    // This set creates two of the three buffers in a line set. With a doubled width of 7680 each
    // takes 16 * 3840 * 4 = 245,760 bytes.
    TALVO_PLEXA_TRY(createBuffers({{&set0[0], "B1"}, {&set0[1], "B3"}, {&set1[0], "B4"}, {&set1[1], "B6"}},
                                  kDlmmseLineRows * (width_ / 2) * sizeof(float), text));
    TALVO_PLEXA_TRY(createToneTablesFor(sub_, text));

    // Three of the four programs have one source, which the cache compiles once.
    const std::string_view source = kernels::debayer_double_dlmmse;
    TALVO_PLEXA_TRY(buildProgram(First, source, sub_, "C Program(A1)", text));
    TALVO_PLEXA_TRY(createKernel(First, "DBRaw_DLMMSE_MakeY_kernel", "C Kernel(A1)", text));
    TALVO_PLEXA_TRY(bindSamplePass(text));

    TALVO_PLEXA_TRY(buildProgram(Fusion, source, sub_, "C Program(A2)", text));
    TALVO_PLEXA_TRY(createKernel(Fusion, "DBRaw_DLMMSE_MakeYs_kernel", "C Kernel(A2)", text));
    TALVO_PLEXA_TRY(bindFusionPass(text));

    TALVO_PLEXA_TRY(buildProgram(Black, kernels::debayer_double_black, kLinear, "C Program(A3)", text));
    TALVO_PLEXA_TRY(createKernel(Black, kBlackKernel, "C Kernel(A3)", text));
    TALVO_PLEXA_TRY(bindSize(Black, "HIFI Set Kernel Arg (A3)", text));

    // Without this build createKernel() would still look for the red and blue kernel in the black
    // program.
    TALVO_PLEXA_TRY(buildProgram(RedAndBlue, source, sub_, "C Program(A4)", text));
    TALVO_PLEXA_TRY(createKernel(RedAndBlue, "DBRaw_DLMMSE_MakeRB_kernel", "C Kernel(A4)", text));
    return bindRedAndBluePass(nonNvidia_ ? 2048 : 2560, 512, text);
}

ModuleStatus CGpuDebayer::processDlmmse(const DebayerStripeJob& job, HifiText& text)
{
    TALVO_PLEXA_TRY(bindSampleSources(job, text));
    // Slots 8 to 21. The line buffers bound as the current set now are bound as the other set for
    // the next stripe, once finishStripe() has swapped them.
    const cl_int errors =
        setArguments(kernel(RedAndBlue), 8, job.current[kGreenPlane], job.destination,
                     job.next.value_or(job.current)[kGreenPlane], currentLines()[0], currentLines()[1], otherLines()[0],
                     otherLines()[1], getLevels(job), job.rowOffset, job.frameRows, toneTables());
    TALVO_PLEXA_TRY(check(errors, "HIFI Set Kernel Arg (B3)", text));
    TALVO_PLEXA_TRY(launchEstimation(kEstimationBand, text));
    TALVO_PLEXA_TRY(fillBlack(width_, job, "HIFI Debayer Kernel 2 Execution Error:%d", text));
    return finishStripe();
}

// ---- Double resolution

ModuleStatus CGpuDebayer::initialize8k(HifiText& text)
{
    auto& [set0, set1] = objects_.lines;
    TALVO_PLEXA_TRY(checkDevice(text));
    // The sites' greens and differences reach a column beyond each edge of the picture.
    constexpr uint32_t kSiteMarginFloats = 4;
    // All seven work buffers, each with rows four floats longer than the width: 7684 floats for
    // 7680 columns.
    TALVO_PLEXA_TRY(createWorkBuffers(kWorkCount, getWorkBufferBytes(width_ + kSiteMarginFloats, rows_), text));
    TALVO_PLEXA_TRY(createBuffers(
        {{&set0[0], "B1"}, {&set0[1], "B2"}, {&set0[2], "B3"}, {&set1[0], "B4"}, {&set1[1], "B5"}, {&set1[2], "B6"}},
        kDoubledLineRows * width_ * sizeof(float), text));

    // One program serves the next four kernels, as latestProgram_ stays at First until the output
    // program is built.
    TALVO_PLEXA_TRY(buildProgram(First, kernels::debayer_double_8k, kLinear, "C Program(A1)", text));
    TALVO_PLEXA_TRY(createKernel(First, "DBRaw_8k_MakeY_kernel", "C Kernel(A1)", text));
    TALVO_PLEXA_TRY(bindSamplePass(text));
    TALVO_PLEXA_TRY(createKernel(Fusion, "DBRaw_8k_MakeYs_kernel", "C Kernel(A2)", text));
    TALVO_PLEXA_TRY(bindFusionPass(text));
    TALVO_PLEXA_TRY(createKernel(Black, "DBRaw_8k_MakeBlack_kernel", "C Kernel(A3)", text));
    TALVO_PLEXA_TRY(bindSize(Black, "HIFI Set Kernel Arg (A3)", text));
    TALVO_PLEXA_TRY(createKernel(RedAndBlue, "DBRaw_8k_MakeRB_kernel", "C Kernel(A4)", text));
    TALVO_PLEXA_TRY(bindRedAndBluePass(nonNvidia_ ? 5120 : 5632, 1024, text));

    TALVO_PLEXA_TRY(buildProgram(Output, kernels::debayer_double_8k_output, kLinear, "", text));
    TALVO_PLEXA_TRY(createKernel(Output, "DBRaw_8k_Proc2_kernel", "C Kernel(A5)", text));
    return bindSize(Output, "HIFI Set Kernel Arg (A5)", text);
}

ModuleStatus CGpuDebayer::process8k(const DebayerStripeJob& job, HifiText& text)
{
    TALVO_PLEXA_TRY(bindSampleSources(job, text));
    bindBlackPass(width_, job); // This set never launches it, so a failure does no harm.
    // Slots 8 to 26. This pass is given only the other line set, while the output pass below gets
    // both.
    cl_int errors =
        setArguments(kernel(RedAndBlue), 8, job.current, job.destination, job.next.value_or(job.current), work(A6),
                     work(A7), work(A8), otherLines(), getLevels(job), job.rowOffset, job.frameRows);
    TALVO_PLEXA_TRY(check(errors, "HIFI Set Kernel Arg (B3)", text));
    TALVO_PLEXA_TRY(launchEstimation(kCompletionBand, text));

    const char* const message = "HIFI Debayer Kernel 4G Execution Error:%d";
    errors = setArguments(kernel(Output), 2, LocalMemory{3840}, job.destination, currentLines(), otherLines(), work(A6),
                          work(A7), work(A8));
    // check() would print `message` as it stands, with its %d unfilled, so the code is passed on
    // directly.
    if (errors != CL_SUCCESS)
        return failEngine(text, message, errors);
    TALVO_PLEXA_TRY(launchBands(Output, kBand, message, text));
    return finishStripe();
}

} // namespace talvo_plexa
