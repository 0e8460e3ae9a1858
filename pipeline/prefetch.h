#pragma once

#include "pipeline/aligned_buffer.h"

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

} // namespace talvo_plexa
