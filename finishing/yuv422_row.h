// The host's conversion of one row from 4:4:4 to 4:2:2.
#pragma once

#include "pipeline/video_format.h"

#include <cstddef>

namespace talvo_plexa {

/// One stripe. v210 has only the first output plane.
struct Yuv422Job {
    PerPlane<const uint16_t*> src{};
    PerPlane<std::byte*> dst{};
    uint32_t rows = 0;
};

/// Luma passes through; chroma is low-pass filtered at the even columns. A row is taken in blocks whose scratch
/// memory fits the stack, so one context serves any number of threads.
class Yuv422RowContext {
public:
    /// With SSE2, a width that is a multiple of 16 is filtered in single precision, and ties round to even. Any other
    /// is filtered in double precision, and they round upwards.
    Yuv422RowContext(uint32_t width, VideoFormat outputFormat, uint32_t maxValue);

    void convertRow(const Yuv422Job& job, uint32_t row) const;

    bool usesSse2() const { return useSse2_; }

private:
    using SourceRow = PerPlane<const uint16_t*>;

    void convertRowPlanar(const SourceRow& src, const PerPlane<uint16_t*>& dst) const;
    void convertRowV210(const SourceRow& src, uint32_t* dst) const;

    /// Writes the chroma samples of the block that starts at `column`, and returns their number.
    uint32_t filterBlock(const uint16_t* src, uint32_t column, uint16_t* dst) const;

    uint32_t width_;
    VideoFormat outputFormat_;
    uint16_t maxChroma_;
    bool useSse2_;
};

} // namespace talvo_plexa
