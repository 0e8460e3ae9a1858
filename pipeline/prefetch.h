#pragma once

#include "pipeline/aligned_buffer.h"

#include <algorithm>

namespace talvo_plexa {

/// Asks for the cache line that lies `bytes` past `address`. It need not belong to the same array, nor to any.
[[gnu::always_inline]] inline void prefetch(const void* address, uintptr_t bytes)
{
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(address) + bytes));
}

/// Asks for a row that will be needed soon. The rows of a strip come from other cores' caches, and are too short for
/// the processor to see them coming; it takes over after the start of a long one.
template <class Sample>
void prefetchRow(const Sample* row, int width)
{
    constexpr size_t kMostBytes = 1536;

    const size_t bytes = std::min(width * sizeof(Sample), kMostBytes);
    for (size_t offset = 0; offset < bytes; offset += kCacheLineBytes)
        prefetch(row, offset);
}

} // namespace talvo_plexa
