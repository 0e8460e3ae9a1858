// The layout of a ZELT frame. Behind the picture header, a table locates five layers and their parts. Layers 0 to 3
// hold the resolutions of each colour's first sub-image, coarsest first, and layer 4 the further sub-images; so a
// reduced decode needs only the start of a frame. Each part is a packet: a table of line groups, then their bits.
#pragma once

#include "decoder/picture_header.h"
#include "decoder/wavelet/geometry.h"

#include <optional>

namespace talvo_plexa {

constexpr uint32_t kMaxZeltWidth = 8664, kMaxZeltHeight = 5784;
constexpr uint32_t kMaxLineGroups = 362;
constexpr size_t kLayerCount = 5, kMaxParts = 9;
constexpr size_t kFurtherSubImageLayer = 4;

/// The grid row at which line group 0 starts.
constexpr int kFirstGroupRow = 4;

/// Where a frame's sub-images lie on their grid: the first line group holds (height / 2) mod 8 rows, or 8 for none.
Rect subImageOnGrid(const PictureHeader& header);

inline int lineGroupCount(const Rect& subImage)
{
    return ceilDiv(subImage.y1 - kFirstGroupRow, kRowsPerGroup);
}

/// A range of bytes that a frame claims to have; an absent part is empty.
struct Part {
    uint64_t offset = 0, size = 0;
};

/// Offsets count from the start of the frame.
struct LayerTable {
    uint64_t dataStart = 0;
    std::array<uint64_t, kLayerCount> layerEnd{};
    std::array<std::array<Part, kMaxParts>, kLayerCount> parts{};
};

/// None if the table is cut short or a layer has too many parts.
std::optional<LayerTable> parseLayerRecords(ByteView frame);

struct LineGroup {
    uint32_t offset = 0; ///< In the frame.
    uint32_t size = 0;
    std::array<uint8_t, 3> shifts{}; ///< The quantiser of each band.
};

/// Reads the table of the packet in `part`, which lies inside the frame, into `groups`. Those that the packet lacks
/// are left empty, and those that it has beyond them are only checked. False for a malformed packet.
bool parsePacketHeader(ByteView frame, const Part& part, size_t bandCount, std::span<LineGroup> groups);

} // namespace talvo_plexa
