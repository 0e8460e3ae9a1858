/*
 * Forwards to `decodeGroups` with `Sse2Groups`, and instantiates that wrapper for rows of 16-bit
 * and of 32-bit samples.
 */
#include "decoder/entropy/narrow_groups_kernel.h"

namespace talvo_plexa {

template <class Sample>
void decodeGroupsSse(GroupCursor<Sample>& cursor, const Sample* lastGroup, const Quantiser& quantiser)
{
    decodeGroups<Sse2Groups>(cursor, lastGroup, quantiser);
}

template NarrowGroupDecoder<int16_t> decodeGroupsSse;
template NarrowGroupDecoder<int32_t> decodeGroupsSse;

} // namespace talvo_plexa
