/*
 * Bounds a bit string and reads its last bytes through a zero-padded copy.
 */
#include "decoder/entropy/bit_reader.h"

#include "pipeline/arithmetic.h"

namespace talvo_plexa {

BitReader::BitReader(ByteView bytes, size_t size)
{
    const size_t wholeUnits = roundUp(size, kUnitBytes);
    bytes_ = bytes.first(std::min(bytes.size(), wholeUnits));
    end_ = 8 * wholeUnits;
}

uint64_t BitReader::peekTail() const
{
    // `peek` comes here only when fewer than eight bytes are left, so the copy fits.
    std::array<uint8_t, sizeof(uint64_t)> padded{};
    std::ranges::copy(bytes_.subspan(std::min(position_ / 8, bytes_.size())), padded.begin());
    return loadWindow(padded.data(), position_ % 8);
}

} // namespace talvo_plexa
