// What a core reads beyond the picture's edges: the mosaic's mirror image.
#pragma once

#include <algorithm>

namespace talvo_plexa {

/// Where an index beyond the ends of `size` ones reads: mirrored about the first or the last, which is not repeated.
/// Where that is not far enough, in a picture narrower than a core's reach, it reads the nearest index of the same
/// parity, so that a mirrored sample keeps its colour.
constexpr int mirrorIndex(int index, int size)
{
    if (index < 0)
        index = -index;
    if (index >= size)
        index = 2 * (size - 1) - index;
    if (index < 0)
        index &= 1;
    if (index >= size)
        index = size - 1 - ((index - size + 1) & 1);
    return std::clamp(index, 0, size - 1);
}

} // namespace talvo_plexa
