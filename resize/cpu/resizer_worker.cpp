/*
 * Turns source lines into rows of one strip, bringing each line into the ring and then combining
 * ring lines vertically. Lines enter just ahead of the row that needs them, and inLine_ carries
 * the position across calls, so feeds must arrive in order after a reset.
 */
#include "resize/cpu/resizer_worker.h"

namespace talvo_plexa {

bool CpuResizerWorker::initialize(const ResizeJob& job, const FilterKernels& kernels, int outX, int outWidth)
{
    const FilterTable& filter = *job.filters.horizontal;
    job_ = job;
    kernels_ = kernels;
    outX_ = outX;
    outWidth_ = outWidth;
    groups_ = roundUp(ceilDiv(outWidth, filter.outputs), kBlockGroups);
    stripX_ = job.cropLeft + filter.firstTap(outX);
    inWidth_ = filter.lastTap(outX + outWidth - 1) - filter.firstTap(outX) + 1;
    ringStride_ = getPaddedLength(groups_ * filter.outputs);
    // reset reads job_, so it comes after the assignment above.
    reset();

    if (!ring_.allocate(kRingLines * ringStride_))
        return false;
    return !kernels.hpass || (tempLine_.allocate(getHorizontalInputLength(filter, groups_)) &&
                              scratch_.allocate(getHorizontalScratchLength(filter, groups_)));
}

void CpuResizerWorker::processLines(const StripFeed& feed)
{
    float* dst = feed.dst + outX_;
    for (int row = feed.firstRow; row < feed.endRow; ++row) {
        // The ring has 13 lines and line n + 13 overwrites line n, so a row is written before
        // lines past its last tap are taken in.
        takeLinesBefore(std::min(job_.lastLine(row) + 1, feed.endLine), feed);
        writeRow(row, dst + static_cast<size_t>(row - feed.firstRow) * job_.dstWidth);
    }
    // Later rows may need the remaining lines, and the feeds will not bring them again. After the
    // frame's last row they are of no use.
    if (feed.endRow < job_.dstHeight)
        takeLinesBefore(feed.endLine, feed);
}

void CpuResizerWorker::takeLinesBefore(int endLine, const StripFeed& feed)
{
    const size_t srcStride = static_cast<size_t>(job_.srcWidth) * job_.bytesPerSample;
    const size_t stripOffset = static_cast<size_t>(std::max(stripX_, 0)) * job_.bytesPerSample;
    for (; inLine_ < endLine; ++inLine_) {
        const std::byte* src = feed.src + (inLine_ - feed.firstLine) * srcStride + stripOffset;
        if (kernels_.hpass) {
            // The last line of a feed passes its own address, as the feed holds no line after it.
            const std::byte* next = inLine_ + 1 < feed.endLine ? src + srcStride : src;
            hpassCopyLine(src, tempLine_.data());
            kernels_.hpass(tempLine_.data(), ringLine(inLine_), groups_, scratch_.data(), next);
        } else {
            hpassCopyLine(src, ringLine(inLine_));
        }
    }
}

void CpuResizerWorker::hpassCopyLine(const std::byte* src, float* samples) const
{
    const int firstColumn = std::max(stripX_, 0);
    const int count = std::min(stripX_ + inWidth_, job_.lastColumn + 1) - firstColumn;
    // With stripX_ at -2, column 0 lands in samples[2], and the fill below copies it to samples[0]
    // and samples[1].
    float* const first = samples + (firstColumn - stripX_);

    if (job_.srcFormat == VideoFormat::RgbU16)
        kernels_.normalize(reinterpret_cast<const uint16_t*>(src), first, count, job_.black, job_.invRange);
    else
        std::copy_n(reinterpret_cast<const float*>(src), count, first);
    std::fill(samples, first, first[0]);
    std::fill(first + count, samples + inWidth_, first[count - 1]);
}

void CpuResizerWorker::writeRow(int row, float* dst)
{
    const FilterTable& filter = *job_.filters.vertical;
    const int firstLine = job_.firstLine(row);
    const float* lines[kRingLines];
    for (int tap = 0; tap < filter.taps; ++tap)
        lines[tap] = ringLine(std::clamp(firstLine + tap, 0, job_.srcHeight - 1));
    kernels_.vpass(lines, row % filter.outputs, dst, outWidth_);
}

} // namespace talvo_plexa
