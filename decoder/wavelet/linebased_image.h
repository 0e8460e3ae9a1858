#pragma once

#include "pipeline/aligned_buffer.h"
#include "pipeline/arithmetic.h"
#include "pipeline/prefetch.h"

#include <algorithm>

namespace talvo_plexa {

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
