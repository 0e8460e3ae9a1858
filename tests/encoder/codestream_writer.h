// The encoder's back half. It shares no code with the decoders, and sees the bands differently: they stay interleaved
// in the sub-image, where a coefficient's position tells its band.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvo_plexa::test {

using Bytes = std::vector<uint8_t>;

/// Samples whose rows are numbered from `top`.
struct Grid {
    Grid(int columns, int rows, int firstRow = 0)
        : width(columns), top(firstRow), bottom(firstRow + rows), samples(static_cast<size_t>(columns) * rows)
    {
    }

    int32_t* row(int y) { return samples.data() + static_cast<size_t>(y - top) * width; }
    const int32_t* row(int y) const { return samples.data() + static_cast<size_t>(y - top) * width; }
    int height() const { return bottom - top; }

    /// The first row whose number is `phase` modulo `step`, from `from` on.
    static int firstRow(int from, int step, int phase = 0) { return from + (phase - from % step + step) % step; }

    int width, top, bottom;
    std::vector<int32_t> samples;
};

/// The sub-images of green, red and blue; each colour's first one is transformed.
using SubImages = std::array<std::vector<Grid>, 3>;

void appendBigEndian(Bytes& bytes, uint64_t value, int count);

/// Both append to a picture header.
void writeRawSlices(const SubImages& colours, Bytes& frame);
void writeZeltLayers(const SubImages& colours, const std::array<int16_t, 6>& matrixTerms, Bytes& frame);

} // namespace talvo_plexa::test
