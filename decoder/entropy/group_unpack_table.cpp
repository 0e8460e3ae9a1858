/*
 * Computes at compile time the tables by which the vector decoders unpack a group: shuffles,
 * multipliers and parsed width codes for the narrow widths, and signs for each pattern of zero
 * lanes. The parsed codes must agree with `BitReader::readGroupWidth`, since one line can pass
 * from the vector decoder to the scalar one and back.
 */
#include "decoder/entropy/group_unpack_table.h"

#include <bit>

namespace talvo_plexa {
namespace {

constexpr WidthCode parseWidthCode(uint32_t width, uint8_t bits)
{
    const auto code = [](uint32_t length, uint32_t nextWidth) {
        return WidthCode{static_cast<uint8_t>(length <= kWidthCodeBits ? length : 0), static_cast<uint8_t>(nextWidth)};
    };
    if ((bits & 0x80) == 0)
        return code(1, width);

    const uint32_t step = std::countl_zero(static_cast<uint8_t>(bits << 2)) + 1;
    if ((bits & 0x40) == 0)
        return code(2 + step, width + step);
    // A unary count that reaches `width` - 1 ends without its one, so width 3 falls to 0 on
    // "1100", four bits.
    return step < width ? code(2 + step, width - step) : code(1 + width, 0);
}

constexpr NarrowWidth describeWidth(uint32_t width)
{
    constexpr uint8_t kZeroByte = 0x80;

    NarrowWidth narrow{};
    for (uint32_t lane = 0; lane < kGroupSize; ++lane) {
        const uint32_t firstBit = lane * width;
        // The window's first bit is the top of byte 7. At width 5, lane 3 starts at bit 15, so it
        // takes bytes 6 and 5 and is lifted by a factor of 2^7.
        const auto firstByte = static_cast<uint8_t>(7 - firstBit / 8);
        narrow.gather[4 * lane] = firstByte - 1;
        narrow.gather[4 * lane + 1] = firstByte;
        narrow.gather[4 * lane + 2] = narrow.gather[4 * lane + 3] = kZeroByte;
        narrow.alignInByte[lane] = 1u << firstBit % 8;
        narrow.alignInPair[lane] = 1u << lane % 2 * width;
        narrow.extract[lane] = 1u << width;

        const uint64_t topBit = uint64_t{1} << (63 - firstBit);
        narrow.topBits |= topBit;
        narrow.lowerBits |= topBit - (topBit >> (width - 1));
    }
    for (uint32_t bits = 0; bits < 1 << kWidthCodeBits; ++bits)
        narrow.codes[bits] = parseWidthCode(width, static_cast<uint8_t>(bits));
    return narrow;
}

constexpr GroupUnpackTable initGroupUnpackTable()
{
    GroupUnpackTable table{};
    for (uint32_t width = 1; width <= kMaxNarrowWidth; ++width)
        table.widths[width] = describeWidth(width);

    for (uint32_t zeroLanes = 0; zeroLanes < 16; ++zeroLanes) {
        for (uint32_t lane = 0; lane < kGroupSize; ++lane) {
            if (zeroLanes >> lane & 1)
                continue;
            // Zero lanes have no sign bit: if lane 1 is zero, lanes 0, 2 and 3 use bits 8, 4 and
            // 2.
            const uint32_t signBit = 8u >> table.signCount[zeroLanes]++;
            for (uint32_t bits = 0; bits < 16; ++bits)
                table.signs[zeroLanes][bits][lane] = bits & signBit ? -1 : 1;
        }
    }
    return table;
}

} // namespace

constinit const GroupUnpackTable kGroupUnpackTable = initGroupUnpackTable();

} // namespace talvo_plexa
