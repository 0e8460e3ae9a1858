// The encoder's back half. It shares no code with the decoders, and sees the bands differently: they stay interleaved
// in the sub-image, where a coefficient's position tells its band.
#pragma once

#include <algorithm>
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

/// A picture that repeats every `kPeriod` groups of eight rows has line groups and slices that repeat too, away from
/// its edges. So a short picture can be coded in place of a tall one, and stretched.
struct Stretch {
    static constexpr int kPeriod = 6, kEdge = 4;

    /// The most that can be left out of a sub-image of `height` rows.
    static Stretch forHeight(int height) { return {std::max(height / 8 - 2 * kEdge - kPeriod, 0) / kPeriod * kPeriod}; }

    /// The short picture's group that stands for one of the tall picture's; or its row, given the rows of a group.
    int source(int index, int perGroup = 1) const
    {
        const int edge = kEdge * perGroup, added = addedGroups * perGroup;
        return index < edge           ? index
               : index < edge + added ? edge + (index - edge) % (kPeriod * perGroup)
                                      : index - added;
    }

    int addedGroups = 0;
};

void appendBigEndian(Bytes& bytes, uint64_t value, int count);

/// Both append to a picture header.
void writeRawSlices(const SubImages& colours, const Stretch& stretch, Bytes& frame);
void writeZeltLayers(const SubImages& colours, const Stretch& stretch, const std::array<int16_t, 6>& matrixTerms,
                     Bytes& frame);

} // namespace talvo_plexa::test
