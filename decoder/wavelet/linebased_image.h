#pragma once

#include "pipeline/aligned_buffer.h"
#include "pipeline/arithmetic.h"

#include <algorithm>

namespace talvo_plexa {

/// Asks for a row that will be needed soon. The rows of a strip come from other cores' caches, and are too short for
/// the processor to see them coming; it takes over after the start of a long one.
template <class Sample>
void prefetchRow(const Sample* row, int width)
{
    constexpr size_t kMostBytes = 1536;

    const size_t bytes = std::min(width * sizeof(Sample), kMostBytes);
    for (size_t offset = 0; offset < bytes; offset += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const char*>(row) + offset);
}

/// A ring that holds the latest `rows` rows of a picture. Rows are padded to whole cache lines.
template <class Sample>
class LinebasedImage {
public:
    LinebasedImage() = default;

    /// Throws `std::bad_alloc`.
    LinebasedImage(int width, int rows)
        : stride_(roundUp(static_cast<size_t>(width), kCacheLineBytes / sizeof(Sample))), rows_(rows)
    {
        if (!samples_.allocate(stride_ * rows))
            throw std::bad_alloc();
    }

    Sample* row(int y) { return samples_.data() + stride_ * (y % rows_); }
    const Sample* row(int y) const { return samples_.data() + stride_ * (y % rows_); }

private:
    size_t stride_ = 0;
    int rows_ = 1;
    AlignedBuffer<Sample> samples_;
};

} // namespace talvo_plexa
