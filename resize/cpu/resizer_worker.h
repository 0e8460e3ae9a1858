#pragma once

#include "pipeline/aligned_buffer.h"
#include "resize/cpu/filter_kernels.h"

namespace talvo_plexa {

/// One call's work on one plane. The feeds of a frame bring every input line once, in order, and ask for each row with
/// the feed that brings its last line; rows that reach below the frame come after all lines.
struct StripFeed {
    const std::byte* src = nullptr; ///< Column 0 of `firstLine`.
    int firstLine = 0, endLine = 0;
    float* dst = nullptr; ///< Column 0 of `firstRow`.
    int firstRow = 0, endRow = 0;
};

/// Resizes one strip of one plane. Each input line is filtered horizontally once, into a ring that holds the lines
/// under the vertical filter.
class alignas(kCacheLineBytes) CpuResizerWorker {
public:
    /// For `outWidth` output columns from `outX` on, which is the start of a block. False when memory is short.
    [[nodiscard]] bool initialize(const ResizeJob& job, const FilterKernels& kernels, int outX, int outWidth);

    /// Starts a frame.
    void reset() { inLine_ = std::max(job_.firstLine(0), 0); }

    void processLines(const StripFeed& feed);

private:
    static constexpr int kRingLines = 2 * kFilterMargin + 1;

    void takeLinesBefore(int endLine, const StripFeed& feed);
    /// Brings the strip's input columns to float, from the first of them that lies in the frame. The outermost readable
    /// columns stand in for those beyond.
    void hpassCopyLine(const std::byte* src, float* samples) const;
    void writeRow(int row, float* dst);
    float* ringLine(int line) { return ring_.data() + line % kRingLines * ringStride_; }

    ResizeJob job_;
    FilterKernels kernels_{};
    int outX_ = 0, outWidth_ = 0;
    int groups_ = 0;  ///< Filter groups across the strip, in whole blocks.
    int stripX_ = 0;  ///< The input column under the strip's first tap; negative left of the frame.
    int inWidth_ = 0; ///< Input columns under its taps.
    int inLine_ = 0;  ///< The next line to go into the ring.
    size_t ringStride_ = 0;
    AlignedBuffer<float> ring_, tempLine_, scratch_;
};

} // namespace talvo_plexa
