/*
 * Instantiates the SSSE3 loop; 16-bit rows get no float version, since the line decoder has no
 * float table for them.
 */
#include "decoder/entropy/narrow_groups_kernel.h"

namespace talvo_plexa {

template NarrowGroupDecoder<int16_t> decodeGroupSimd<GroupDecoding::Ssse3, Scaling::Int>;
template NarrowGroupDecoder<int32_t> decodeGroupSimd<GroupDecoding::Ssse3, Scaling::Int>;
template NarrowGroupDecoder<int32_t> decodeGroupSimd<GroupDecoding::Ssse3, Scaling::Float>;

} // namespace talvo_plexa
