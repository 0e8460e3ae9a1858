/*
 * Forwards to `decodeGroups` with `PopcntGroups`; the template is defined here, so other files can
 * link only the two sample types instantiated below.
 */
#include "decoder/entropy/narrow_groups_kernel.h"

namespace talvo_plexa {

template <class Sample>
void decodeGroupsPopcnt(GroupCursor<Sample>& cursor, const Sample* lastGroup, const Quantiser& quantiser)
{
    decodeGroups<PopcntGroups>(cursor, lastGroup, quantiser);
}

template NarrowGroupDecoder<int16_t> decodeGroupsPopcnt;
template NarrowGroupDecoder<int32_t> decodeGroupsPopcnt;

} // namespace talvo_plexa
