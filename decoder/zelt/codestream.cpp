/*
 * Turns the front of a ZELT frame into byte ranges from which entropy decoding can start.
 * parseLayerRecords lays the parts and layers end to end, without comparing the resulting ranges
 * with the frame's size. Once its caller has done that, parsePacketHeader takes one such part and
 * splits its packet into line groups. subImageOnGrid stands apart: it fixes the vertical position
 * of the rows that those groups hold.
 */
#include "decoder/zelt/codestream.h"

#include "decoder/entropy/bit_reader.h"
#include "decoder/wavelet/image.h"

namespace talvo_plexa {
namespace {

constexpr size_t kLayerSizesOffset = 16, kLayerRecordsOffset = 48;
/// Sizes count units.
constexpr size_t kSizeBytes = 3;
/// A record is one unit: a part count and five sizes. A second unit follows once those are all in use.
constexpr size_t kPartsPerRecord = 5;

constexpr uint32_t kGroupLengthBits = 16, kShiftBits = 4;

uint64_t readSize(ByteView frame, size_t offset)
{
    return uint64_t{readBigEndian(frame, offset, kSizeBytes)} * kUnitBytes;
}

struct PacketHeader {
    explicit PacketHeader(BitReader& reader)
    {
        tableUnits = reader.readBits(16);
        dataUnits = reader.readBits(24);
        const uint32_t shiftBits = reader.readBits(4), firstReserved = reader.readBits(4);
        bandCount = reader.readBits(2);
        reader.readBits(6);
        groupCount = reader.readBits(16);
        const uint32_t lengthBits = reader.readBits(8), secondReserved = reader.readBits(8);
        // The fields end at bit 88. The seek skips the rest of the unit, so that parsePacketHeader
        // goes on reading at the first table entry.
        reader.seek(8 * kUnitBytes);

        // With 16-byte units, 100 groups of 3 bands take 100 * (16 + 3 * 4) = 2800 bits, so
        // tableUnits must be 22.
        const uint32_t tableBits = groupCount * (kGroupLengthBits + bandCount * kShiftBits);
        valid = shiftBits == kShiftBits && lengthBits == kGroupLengthBits && firstReserved == 0 &&
                secondReserved == 0 && groupCount <= kMaxLineGroups && tableUnits == ceilDiv(tableBits, 8 * kUnitBytes);
    }

    uint64_t headerBytes() const { return (1 + tableUnits) * kUnitBytes; }
    uint64_t packetBytes() const { return headerBytes() + dataUnits * kUnitBytes; }

    uint32_t tableUnits, dataUnits, bandCount, groupCount;
    bool valid;
};

} // namespace

Rect subImageOnGrid(const PictureHeader& header)
{
    const Rect subImage = subImageRect(header.width, header.height, header.sampling[kGreen]);
    // For a height of 1084, 542 mod 8 leaves 6, so top is 4 + 2 = 6 and group 0 holds rows 6 to
    // 11.
    const int remainder = subImage.height() / 2 % kRowsPerGroup;
    const int top = kFirstGroupRow + (remainder == 0 ? 0 : kRowsPerGroup - remainder);
    return {subImage.x0, top, subImage.x1, top + subImage.height()};
}

std::optional<LayerTable> parseLayerRecords(ByteView frame)
{
    LayerTable table;
    size_t record = kLayerRecordsOffset;
    for (auto& parts : table.parts) {
        if (record + kUnitBytes > frame.size())
            return std::nullopt;
        const size_t partCount = frame[record] & 15;
        const size_t recordBytes = partCount < kPartsPerRecord ? kUnitBytes : 2 * kUnitBytes;
        if (partCount > kMaxParts || record + recordBytes > frame.size())
            return std::nullopt;
        // The second unit's first byte is skipped like the count: with i = 7, the size lies 16 + 1
        // + 2 * 3 = 23 bytes into the record.
        for (size_t i = 0; i < partCount; ++i)
            parts[i].size =
                readSize(frame, record + i / kPartsPerRecord * kUnitBytes + 1 + i % kPartsPerRecord * kSizeBytes);
        record += recordBytes;
    }

    // A layer may be larger than its parts together.
    uint64_t layerStart = table.dataStart = record;
    // The layer sizes lie before the records, so the checks above have already shown that they are
    // inside the frame.
    for (size_t layer = 0; layer < kLayerCount; ++layer) {
        uint64_t offset = layerStart;
        for (Part& part : table.parts[layer]) {
            part.offset = offset;
            offset += part.size;
        }
        layerStart += readSize(frame, kLayerSizesOffset + layer * kSizeBytes);
        table.layerEnd[layer] = layerStart;
    }
    return table;
}

bool parsePacketHeader(ByteView frame, const Part& part, size_t bandCount, std::span<LineGroup> groups)
{
    BitReader reader(frame.subspan(part.offset, part.size));
    const PacketHeader header(reader);
    if (!header.valid || header.bandCount != bandCount || header.packetBytes() > part.size)
        return false;

    std::ranges::fill(groups, LineGroup{});
    uint64_t used = header.headerBytes();
    for (size_t index = 0; index < header.groupCount; ++index) {
        LineGroup group{static_cast<uint32_t>(part.offset + used), reader.readBits(kGroupLengthBits)};
        for (size_t band = 0; band < bandCount; ++band)
            group.shifts[band] = static_cast<uint8_t>(reader.readBits(kShiftBits));
        used += group.size;
        // Tested after each group, so no stored group reaches beyond the packet. On failure the
        // groups before this one stay filled in.
        if (used > header.packetBytes())
            return false;
        if (index < groups.size())
            groups[index] = group;
    }
    return true;
}

} // namespace talvo_plexa
