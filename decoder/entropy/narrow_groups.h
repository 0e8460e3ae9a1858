// The vector decoders. They take over a line for as long as its groups are ordinary, and leave zero runs, wide groups,
// the line's last group and the end of the data to the line decoder.
#pragma once

#include "decoder/entropy/quantiser.h"

#include <cstddef>
#include <cstdint>

namespace talvo_plexa {

/// The back ends, which all decode the same values.
enum class GroupDecoding { Portable, Sse2, Ssse3, Ssse3Popcnt };

/// Where a line's decoding stands: before the magnitudes of a group.
template <class Sample>
struct GroupCursor {
    const uint8_t* data;
    size_t dataBytes;
    size_t position; ///< In bits.
    uint32_t width;
    Sample* group;
};

/// Decodes narrow groups before `lastGroup`, maybe none, and advances the cursor. Each vector back end is instantiated
/// in a file of its own.
template <GroupDecoding kBackEnd, Scaling kScaling, class Sample>
void decodeGroupSimd(GroupCursor<Sample>& cursor, const Sample* lastGroup, const Quantiser& quantiser);

template <class Sample>
using NarrowGroupDecoder = void(GroupCursor<Sample>& cursor, const Sample* lastGroup, const Quantiser& quantiser);

} // namespace talvo_plexa
