#include "decoder/entropy/narrow_groups_kernel.h"

namespace talvo_plexa {

template <class Sample>
void decodeGroupsSsse3(GroupCursor<Sample>& cursor, const Sample* lastGroup, const Quantiser& quantiser)
{
    decodeGroups<Ssse3Groups>(cursor, lastGroup, quantiser);
}

template NarrowGroupDecoder<int16_t> decodeGroupsSsse3;
template NarrowGroupDecoder<int32_t> decodeGroupsSsse3;

} // namespace talvo_plexa
