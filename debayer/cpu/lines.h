// The float lines in which a core keeps the few rows that it still needs, and the vectors in which it reads them.
//
// The cores are templates over a `Form`, `Sse2` or `Ssse3`, which says how a vector gets its neighbouring columns.
#pragma once

#include "debayer/cpu/mirror.h"
#include "pipeline/aligned_buffer.h"
#include "pipeline/cpu_features.h"
#include "pipeline/lanes.h"

/// For a lambda that is the body of a loop over columns.
#define TALVO_PLEXA_KERNEL __attribute__((always_inline))

namespace talvo_plexa {

using Floats = SseLanes::Float;

/// The columns in a vector. Lines are read and written in groups that start at a multiple of this.
constexpr int kGroup = SseLanes::kWidth;

/// The even columns of one group and the odd columns of another.
TALVO_PLEXA_INLINE Floats alternate(Floats even, Floats odd)
{
    return SseLanes::select(_mm_castsi128_ps(_mm_setr_epi32(-1, 0, -1, 0)), even, odd);
}

TALVO_PLEXA_INLINE Floats distance(Floats a, Floats b)
{
    return SseLanes::abs(a - b);
}

struct Sse2 {
    static constexpr InstructionSet kSet = InstructionSet::Sse2;

    TALVO_PLEXA_INLINE static Floats left(const float* group) { return SseLanes::load(group - 1); }
    TALVO_PLEXA_INLINE static Floats right(const float* group) { return SseLanes::load(group + 1); }
};

#ifdef __SSSE3__
/// Shifts one way with the byte-align instruction. Doing so both ways was measured to be slower: the steps' arithmetic
/// already keeps the vector units busy.
struct Ssse3 : Sse2 {
    static constexpr InstructionSet kSet = InstructionSet::Ssse3;

    TALVO_PLEXA_INLINE static Floats left(const float* group)
    {
        const __m128i previous = _mm_castps_si128(_mm_load_ps(group - kGroup));
        const __m128i current = _mm_castps_si128(_mm_load_ps(group));
        return _mm_castsi128_ps(_mm_alignr_epi8(current, previous, (kGroup - 1) * sizeof(float)));
    }
};
#endif

/// One row of one quantity, over a core's window. It reads as 0 left of column 0 and beyond what was last computed.
template <class Form>
struct Line {
    float* data;

    /// The group at `column`, moved by `shift`: -1, 0 or 1.
    TALVO_PLEXA_INLINE Floats operator()(ptrdiff_t column, int shift = 0) const
    {
        const float* group = data + column;
        return shift < 0 ? Form::left(group) : shift > 0 ? Form::right(group) : _mm_load_ps(group);
    }

    /// The sum of each column and its neighbour on one side.
    TALVO_PLEXA_INLINE Floats pair(ptrdiff_t column, int side) const { return (*this)(column) + (*this)(column, side); }

    TALVO_PLEXA_INLINE void store(ptrdiff_t column, Floats values) const { _mm_store_ps(data + column, values); }

    /// Clears what the last group wrote beyond `columns`.
    TALVO_PLEXA_INLINE void cutOff(int columns) const
    {
        if (columns % kGroup != 0)
            SseLanes::store(data + columns, _mm_setzero_ps());
    }

    template <class Formula>
    TALVO_PLEXA_INLINE void compute(int columns, Formula formula) const
    {
        const Line line = *this;
        for (ptrdiff_t c = 0; c < columns; c += kGroup)
            line.store(c, formula(c));
        cutOff(columns);
    }
};

template <class Form>
struct Rows {
    Line<Form> above, here, below;
};

/// The one allocation behind all rings of a core.
class LineStore {
public:
    /// Before `allocate`: books `count` lines and returns the number of the first.
    int reserve(int count);
    [[nodiscard]] bool allocate(int columns);
    void clear();

    TALVO_PLEXA_INLINE float* line(int number) const { return firstLine_ + number * pitch_; }

private:
    AlignedBuffer<float> memory_;
    float* firstLine_ = nullptr;
    ptrdiff_t pitch_ = 0;
    int lineCount_ = 0;
};

/// The latest `kRows` rows of a quantity, which a core also computes a few rows beyond the picture's top and bottom.
template <class Form, int kRows>
class LineRing {
public:
    explicit LineRing(LineStore& store) : store_(store), first_(store.reserve(kRows)) {}

    TALVO_PLEXA_INLINE Line<Form> operator[](int row) const
    {
        return {store_.line(first_ + (row % kRows + kRows) % kRows)};
    }

    TALVO_PLEXA_INLINE Rows<Form> around(int row) const { return {(*this)[row - 1], (*this)[row], (*this)[row + 1]}; }

private:
    const LineStore& store_;
    int first_;
};

/// The latest `kRows` rows of the mosaic. A row above or below the picture reads as its mirror image, so the ring must
/// still hold that.
template <class Form, int kRows>
class MosaicRing {
public:
    /// `pictureRows` is read at each use.
    MosaicRing(LineStore& store, const int& pictureRows) : rows_(store), pictureRows_(pictureRows) {}

    TALVO_PLEXA_INLINE Line<Form> operator[](int row) const { return rows_[mirrorIndex(row, pictureRows_)]; }

    TALVO_PLEXA_INLINE Rows<Form> around(int row) const { return {(*this)[row - 1], (*this)[row], (*this)[row + 1]}; }

private:
    LineRing<Form, kRows> rows_;
    const int& pictureRows_;
};

} // namespace talvo_plexa
