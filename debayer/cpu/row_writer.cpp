/*
 * Keeps one computed row per plane; after `allocate`, a core fills `lines()`, and `write` then
 * finishes the owned columns in place and copies them out.
 */
#include "debayer/cpu/row_writer.h"

#include "debayer/cpu/tone_tables.h"
#include "pipeline/arithmetic.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

void streamFloats(const float* src, int count, float* dst)
{
    // Streaming stores need a 16-byte aligned target, while `src` may lie anywhere. With `dst` 4
    // bytes past a boundary and a count of 10, this goes 3 single, 4 streamed, 3 single.
    int i = 0;
    for (; i < count && !isAligned(dst + i, sizeof(SseLanes::Float)); ++i)
        dst[i] = src[i];
    for (; i + SseLanes::kWidth <= count; i += SseLanes::kWidth)
        SseLanes::stream(dst + i, SseLanes::load(src + i));
    for (; i < count; ++i)
        dst[i] = src[i];
}

} // namespace

bool RowWriter::allocate(OwnedColumns columns)
{
    constexpr int kLargestGroup = 2 * SseLanes::kWidth;
    // Whole groups may run past the last owned column: an end of 21 gets 24 floats.
    const auto length = static_cast<uint64_t>(roundUp(columns.end, kLargestGroup));
    columns_ = columns;
    return red_.allocate(length) && green_.allocate(length) && blue_.allocate(length);
}

RgbRows RowWriter::lines()
{
    return {red_.data(), green_.data(), blue_.data()};
}

void RowWriter::write(const RgbRows& dst)
{
    writePlane(red_.data(), dst.red);
    writePlane(green_.data(), dst.green);
    writePlane(blue_.data(), dst.blue);
}

void RowWriter::writePlane(float* line, float* dst) const
{
    float* const values = line + columns_.begin;
    const int count = columns_.end - columns_.begin;
    // This overwrites the line, so each computed row can be written only once.
    if (tone_)
        tone_->toneInverse(values, count);
    if (streaming_)
        streamFloats(values, count, dst);
    else
        std::copy_n(values, count, dst);
}

} // namespace talvo_plexa
