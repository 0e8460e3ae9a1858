#pragma once

#include "debayer/cpu/rows.h"
#include "pipeline/aligned_buffer.h"

namespace talvo_plexa {

class ToneTables;

/// The output columns that a strip owns, counted from its window's first.
struct OwnedColumns {
    int begin = 0;
    int end = 0;
};

/// Takes a core's output from the lines in which it is computed, in whole groups, to the picture, of which it writes
/// exactly the strip's own columns.
class RowWriter {
public:
    RowWriter() = default;

    /// With `tone`, the rows are computed on that curve. `streaming` writes past the caches, which is for several
    /// threads: the next stage shares a stripe out by rows, so an ordinary store would first have to take its cache
    /// line from another core.
    RowWriter(const ToneTables* tone, bool streaming) : tone_(tone), streaming_(streaming) {}

    /// False when memory is short.
    [[nodiscard]] bool allocate(OwnedColumns columns);

    TALVO_PLEXA_INLINE OwnedColumns columns() const { return columns_; }

    /// Where to compute the next row, from the window's first column.
    RgbRows lines();

    /// `dst` is at the first column that the strip owns.
    void write(const RgbRows& dst);

private:
    void writePlane(float* line, float* dst) const;

    const ToneTables* tone_ = nullptr;
    bool streaming_ = false;
    OwnedColumns columns_;
    AlignedBuffer<float> red_, green_, blue_;
};

} // namespace talvo_plexa
