/*
 * Supplies the host-memory steps behind the fixed resizer: stripe sizes, thread setup, and the
 * copying, clearing or filtering of rows. Initialization builds either the filter engine or the
 * copy pool, depending on whether the job has a filter family. A resize works on the held stripe,
 * one call behind the input, while a crop copies straight from the current one.
 */
#include "resize/cpu_resizer.h"

#include <cstring>

namespace talvo_plexa {
namespace {

using enum ModuleStatus;

constexpr uint32_t kMaxResizeThreads = 16;
constexpr uint32_t kMaxCopyThreads = 4;
constexpr uint32_t kCopyChunkRows = 4;
/// Handing rows up to this long to the pool costs more than copying them.
constexpr size_t kMaxDirectCopyBytes = 4096;

/// Room for the rows that a source stripe of `lines` lines completes, and for a bar.
uint64_t getResizedStripeRows(const ResizeJob& job, uint64_t lines)
{
    const auto spareRows = [&](int height) { return static_cast<uint64_t>(height - job.dstHeight) / 2; };
    switch (*job.family) {
    case ResizeFamily::HalfVertical:
    case ResizeFamily::Half: return ceilDiv(lines, 2);
    // Five lines give ceil(15 / 4) = 4 rows.
    case ResizeFamily::FourToThree: return ceilDiv(3 * lines, 4);
    case ResizeFamily::ThirtyTwoToFifteen: return std::max(ceilDiv(lines, 2), spareRows(job.srcHeight / 2));
    default: return std::max(lines, spareRows(job.srcHeight));
    }
}

/// Only the resizes of a 2K picture follow a reduced decode, which is what delivers 16-bit samples.
bool resizes16BitInput(uint32_t pattern)
{
    return pattern == 11 || (pattern >= 22 && pattern <= 24);
}

} // namespace

bool CpuResizer::knowsPattern(uint32_t number) const
{
    // The reserved number passes the parameter check even when findPattern has nothing for it;
    // initializeBackEnd then refuses, as there is no job.
    return findPattern(number) || number == kReservedPattern;
}

FixedResizer::StripePlan CpuResizer::planStripes(const CommonParam& common, const ResizeJob& job) const
{
    const uint64_t lines = getStripeRows(common.srcDesc);
    if (!job.family)
        return {BufferType::Host, lines, 0};
    // The rows whose taps reach below the frame come in a stripe of their own.
    return {BufferType::Host, std::max<uint64_t>(getResizedStripeRows(job, lines), kFilterMargin), 1};
}

ModuleStatus CpuResizer::initializeBackEnd(const CommonParam&, const ResizerParam& param)
{
    if (!job_)
        return refuseModuleParam(NotSupportedYet);

    // A request for 0 threads becomes 1, because the strip width is found by dividing by the
    // count.
    const uint32_t threads = std::clamp(param.threads, 1u, kMaxResizeThreads);
    ModuleStatus status = Ok;
    if (job_->family)
        status = engine_.emplace().initialize({*job_, threads});
    else if (copyPool_.create<&CpuResizer::copyRowsWorker>(this, std::min(threads, kMaxCopyThreads), kCopyChunkRows))
        status = InvalidState;
    return status == Ok ? Ok : fail(status, "Failed to init CPU processing");
}

ModuleStatus CpuResizer::uninitialize()
{
    engine_.reset();
    copyPool_.terminate();
    return ModuleBase::uninitialize();
}

void CpuResizer::restartBackEnd()
{
    if (engine_)
        engine_->reset();
}

ModuleStatus CpuResizer::checkRunnable()
{
    // Initialization accepts 16-bit input for other patterns too; it is refused here, when a
    // stripe is processed.
    if (job_->family && job_->srcFormat == VideoFormat::RgbU16 && !resizes16BitInput(patternNumber_))
        return refuseInputFormat();
    return Ok;
}

// A row whose taps reach below the frame never meets the first test. It becomes due once the held
// stripe is the empty one that starts at srcHeight, which a drain call leaves behind.
bool CpuResizer::isDue(int row, const SourceStripe& held) const
{
    // The engine keeps the lines that later rows need, so a row waits for its last line.
    return job_->lastLine(row) < held.endLine || held.firstLine == job_->srcHeight;
}

ModuleStatus CpuResizer::cropRows(cl_command_queue, const IVideoBuffer& src, int skipLines, IVideoBuffer& dst)
{
    const size_t srcStride = src.lineBytes(0);
    // Skipping 2 lines of 8192 bytes and 128 columns of 4 bytes gives 16384 + 512 = 16896. Plane
    // 0's stride serves all planes, since checkParam demands equal ones.
    const size_t skipBytes = skipLines * srcStride + static_cast<size_t>(job_->cropLeft) * job_->bytesPerSample;
    const uint32_t rows = dst.getDataLines(0);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // The workers read this member, so it must stay unchanged until run returns.
        copyJob_ = {src.hostData(p) + skipBytes, dst.hostData(p), dst.lineBytes(p), srcStride};
        if (copyJob_.rowBytes <= kMaxDirectCopyBytes)
            copyRowsWorker(0, 0, rows);
        else
            copyPool_.run(rows);
    }
    return Ok;
}

void CpuResizer::copyRowsWorker(uint32_t, uint32_t first, uint32_t count)
{
    const auto [src, dst, rowBytes, srcStride] = copyJob_;
    for (uint32_t row = first; row < first + count; ++row)
        std::memcpy(dst + row * rowBytes, src + row * srcStride, rowBytes);
}

ModuleStatus CpuResizer::clearRows(cl_command_queue, IVideoBuffer& dst)
{
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        std::memset(dst.hostData(p), 0, dst.getDataSize(p));
    return Ok;
}

// The engine is called even for zero rows, because it must still take the held lines into its
// rings for later rows.
ModuleStatus CpuResizer::resizeRows(cl_command_queue, const SourceStripe& held, const SourceStripe&, RowRange rows,
                                    IVideoBuffer& dst)
{
    PerPlane<StripFeed> feeds;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        feeds[p] = {.src = held.hostData(p),
                    .firstLine = held.firstLine,
                    .endLine = held.endLine,
                    .dst = dst.hostData<float>(p),
                    .firstRow = rows.first,
                    .endRow = rows.first + rows.count};
    }
    engine_->process(feeds);
    return Ok;
}

ModulePtr createCpuResizer()
{
    return makeModule<CpuResizer>();
}

} // namespace talvo_plexa
