// The engine's two kernel sets for the single-Bayer mosaic.
//
// Every pass that reads the source ends its arguments with the stripe's place in the frame. Without that it would
// read what earlier frames left behind a short last stripe.
#include "debayer/opencl/gpu_debayer.h"

#include "debayer/opencl/kernel_arguments.h"
#include "kernels/debayer_single_hq.cl.h"
#include "kernels/debayer_single_standard.cl.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

/// The current, the next and the previous stripe; the current one stands in for a missing neighbour.
std::array<cl_mem, 3 * kMaxPlanes> getWindow(const DebayerStripeJob& job)
{
    // Nine handles, three planes for each stripe, which fill nine argument slots in a row.
    std::array<cl_mem, 3 * kMaxPlanes> window{};
    auto end = window.begin();
    for (const auto& stripe : {job.current, job.next.value_or(job.current), job.previous.value_or(job.current)})
        end = std::copy(stripe.begin(), stripe.end(), end);
    return window;
}

} // namespace

// Does all that the two sets have in common before their kernels. The build comes last and is the
// only one, so each createKernel() that follows takes its kernel from this program.
ModuleStatus CGpuDebayer::prepareSingleBayer(size_t workBuffers, std::string_view source, ToneCurve curve,
                                             HifiText& text)
{
    // In rows of floats, two of which go to a row of the green plane.
    constexpr size_t kExtraWorkRows = 16, kLineRows = 16;
    // A size_t, so that the products below are not computed in 32 bits on a 64-bit host.
    const size_t rowBytes = width_ * sizeof(float);
    TALVO_PLEXA_TRY(checkDevice(text));
    // With a width of 3840 and 540 rows each buffer takes (540 * 2 + 16) * 15,360 = 16,834,560
    // bytes.
    TALVO_PLEXA_TRY(createWorkBuffers(workBuffers, (size_t{rows_} * 2 + kExtraWorkRows) * rowBytes, text));
    // Both sets are made alike, as each is the current one in turn. At a width of 3840 a buffer
    // takes 16 * 15,360 = 245,760 bytes.
    for (LineSet& set : objects_.lines)
        TALVO_PLEXA_TRY(createBuffers({{&set[0], "B1"}, {&set[2], "B3"}, {&set[1], "B6"}}, kLineRows * rowBytes, text));
    TALVO_PLEXA_TRY(createToneTablesFor(curve, text));
    return buildProgram(First, source, curve, "C Program(A1)", text);
}

// Puts the size and the levels in slots 0 to 3 and the caller's arguments from 4 on. The levels
// have to go in as floats: OpenCL checks only an argument's size, which is the same for a 32-bit
// integer, so the kernel would misread the bits.
template <class... Args>
cl_int CGpuDebayer::bindSingleBayerPass(Pass pass, const DebayerStripeJob& job, const Args&... args)
{
    return setArguments(kernel(pass), 0, width_, rows_, static_cast<float>(job.black), static_cast<float>(job.white),
                        args...);
}

// `copy` fills slot 16, next to A1 in 15. The standard set creates A1 alone and passes it for
// both, while the high-quality set passes A2.
cl_int CGpuDebayer::bindMosaicPass(const DebayerStripeJob& job, Work copy)
{
    return bindSingleBayerPass(First, job, LocalMemory{640}, LocalMemory{16}, getWindow(job), work(A1), work(copy),
                               job.destination, job.rowOffset, job.frameRows, toneTables());
}

cl_int CGpuDebayer::bindSingleRedAndBluePass(const DebayerStripeJob& job, cl_mem curveGreens)
{
    // `curveGreens` goes into the last slot, 27. It is bound even when null, since OpenCL refuses
    // to launch a kernel with an argument that was never set.
    return bindSingleBayerPass(RedAndBlue, job, LocalMemory{512}, LocalMemory{1536}, getWindow(job), job.destination,
                               currentLines(), otherLines(), job.rowOffset, job.frameRows, toneTables(), curveGreens);
}

// ---- Standard

ModuleStatus CGpuDebayer::initializeSingle(HifiText& text)
{
    // Linear whatever sub_ holds, so this set-up creates no tone tables.
    TALVO_PLEXA_TRY(prepareSingleBayer(1, kernels::debayer_single_standard, ToneCurve::Linear, text));
    TALVO_PLEXA_TRY(createKernel(First, "DBRaw_KB7_MakeDelta_kernel", "C Kernel(A2)", text));
    TALVO_PLEXA_TRY(createKernel(Green, "DBRaw_KB7_MakeG_kernel", "C Kernel(A3)", text));
    TALVO_PLEXA_TRY(createKernel(RedAndBlue, "DBRaw_KB7_MakeRB_kernel", "C Kernel(A4)", text));
    return createKernel(Black, "DBRaw_KB7_MakeBlack_kernel", "C Kernel(A5)", text);
}

ModuleStatus CGpuDebayer::processSingle(const DebayerStripeJob& job, HifiText& text)
{
    // All four kernels are bound before the first launch, so a failed binding leaves the stripe
    // with no pass started.
    TALVO_PLEXA_TRY(check(bindMosaicPass(job, A1), "HIFI Set Kernel Arg (B1)", text));
    TALVO_PLEXA_TRY(check(bindSingleBayerPass(Green, job, LocalMemory{384}, LocalMemory{768}, getWindow(job), work(A1),
                                              otherLines()[1], job.destination),
                          "HIFI Set Kernel Arg (C1)", text));
    TALVO_PLEXA_TRY(check(bindSingleRedAndBluePass(job, nullptr), "HIFI Set Kernel Arg (C2)", text));
    TALVO_PLEXA_TRY(check(bindBlackPass(width_, job), "HIFI Set Kernel Arg (C2)", text));

    // A1 is bound to this pass and the next, and the destination to all of them, so the launches
    // have to keep their order.
    TALVO_PLEXA_TRY(launchBands(First, kBand, "Single Debayer Kernel 0 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(Green, kBand, "Single Debayer Kernel 1 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(RedAndBlue, kBand, "Single Debayer Kernel 2 Execution Error:%d", text));
    // Two items for each row of the green plane: 540 rows give 1080 items, which launch() rounds
    // up to 1088.
    if (!job.skipBlackFill)
        TALVO_PLEXA_TRY(launch(Black, size_t{rows_} * 2, "Single  Debayer Kernel 3 Execution Error:%d", text));
    return finishStripe();
}

// ---- High quality

ModuleStatus CGpuDebayer::initializeSingleHq(HifiText& text)
{
    // Uses sub_, width_ and rows_, so setParam() has to come first. The program and the tables are
    // made for that curve, and another curve needs another set-up.
    TALVO_PLEXA_TRY(prepareSingleBayer(4, kernels::debayer_single_hq, sub_, text));
    TALVO_PLEXA_TRY(createKernel(First, "DBRaw_KB7_MakeY_kernel", "C Kernel(A2)", text));
    TALVO_PLEXA_TRY(createKernel(Vertical, "DBRaw_KB7_MakeGv_kernel", "C Kernel(A3)", text));
    TALVO_PLEXA_TRY(createKernel(Green, "DBRaw_KB7_MakeG2_kernel", "C Kernel(A4)", text));
    TALVO_PLEXA_TRY(createKernel(RedAndBlue, "DBRaw_KB7_MakeRB_kernel", "C Kernel(A5)", text));
    TALVO_PLEXA_TRY(createKernel(Horizontal, "DBRaw_KB7_MakeGh_kernel", "C Kernel(A6)", text));
    return createKernel(Black, "DBRaw_KB7_DBR_MakeBlack_kernel", "C Kernel(A7)", text);
}

ModuleStatus CGpuDebayer::processSingleHq(const DebayerStripeJob& job, HifiText& text)
{
    TALVO_PLEXA_TRY(check(bindMosaicPass(job, A2), "HIFI Set Kernel Arg (D0)", text));
    // The work buffers pair up across the passes: A1 and A3 go here, A2 and A4 to Vertical, and
    // Green then takes both A3 and A4.
    TALVO_PLEXA_TRY(check(bindSingleBayerPass(Horizontal, job, LocalMemory{1280}, work(A1), work(A3), job.destination),
                          "HIFI Set Kernel Arg (D4)", text));
    TALVO_PLEXA_TRY(check(bindSingleBayerPass(Vertical, job, work(A2), work(A4), job.destination),
                          "HIFI Set Kernel Arg (D1)", text));
    TALVO_PLEXA_TRY(check(bindSingleBayerPass(Green, job, LocalMemory{640}, LocalMemory{16}, getWindow(job),
                                              job.destination[kGreenPlane], otherLines()[1], work(A3), work(A4),
                                              job.rowOffset, job.frameRows, toneTables(), work(A1)),
                          "HIFI Set Kernel Arg (D2)", text));
    // The same A1 that the Green pass gets in its last slot.
    TALVO_PLEXA_TRY(check(bindSingleRedAndBluePass(job, work(A1).get()), "HIFI Set Kernel Arg (D3)", text));
    TALVO_PLEXA_TRY(check(bindBlackPass(width_, job), "HIFI Set Kernel Arg (D5)", text));

    // The numbers in the messages do not follow the launches: Horizontal runs second but reports
    // as kernel 4, and Green runs fourth but reports as 2.
    TALVO_PLEXA_TRY(launchBands(First, kBand, "Single Debayer Kernel 0 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(Horizontal, kBand, "Single Debayer Kernel 4 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(Vertical, kBand, "Single Debayer Kernel 1 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(Green, kBand, "Single Debayer Kernel 2 Execution Error:%d", text));
    TALVO_PLEXA_TRY(launchBands(RedAndBlue, kBand, "Single Debayer Kernel 3 Execution Error:%d", text));
    if (!job.skipBlackFill)
        TALVO_PLEXA_TRY(launch(Black, size_t{rows_} * 2, "Single  Debayer Kernel 5 Execution Error:%d", text));
    return finishStripe();
}

} // namespace talvo_plexa
