#include "debayer/cpu/lines.h"

#include "pipeline/arithmetic.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

/// The zeros between two lines, which both read as what lies beyond their ends.
constexpr int kGap = kCacheLineBytes / sizeof(float);

} // namespace

int LineStore::reserve(int count)
{
    return std::exchange(lineCount_, lineCount_ + count);
}

bool LineStore::allocate(int columns)
{
    // An odd number of cache lines spreads the same column of all lines over the cache's sets.
    pitch_ = ptrdiff_t{(ceilDiv(columns, kGap) + 1) | 1} * kGap;
    if (!memory_.allocate(static_cast<uint64_t>(kGap + pitch_ * lineCount_)))
        return false;
    firstLine_ = memory_.data() + kGap;
    return true;
}

void LineStore::clear()
{
    std::ranges::fill(memory_.span(), 0.0f);
}

} // namespace talvo_plexa
