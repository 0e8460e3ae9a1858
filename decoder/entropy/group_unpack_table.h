// The tables with which the vector decoders take a group of four coefficients apart. Plain arrays, because files
// compiled for wider instruction sets read them.
#pragma once

#include <cstdint>

namespace talvo_plexa {

/// Coefficients that share one bit width.
constexpr int kGroupSize = 4;

/// Groups of 1 to this many bits a magnitude are "narrow": they fit one window with the width code that follows.
constexpr uint32_t kMaxNarrowWidth = 8;

/// The bits that index `NarrowWidth::codes`.
constexpr uint32_t kWidthCodeBits = 8;

struct WidthCode {
    uint8_t length; ///< 0 for a code that is longer than `kWidthCodeBits`.
    uint8_t nextWidth;
};

/// All that depends on the width of a narrow group. Vectors have a 32-bit lane for each magnitude.
struct alignas(16) NarrowWidth {
    uint8_t gather[16];      ///< Shuffles the two bytes of the window that hold each magnitude into its lane.
    uint32_t alignInByte[4]; ///< Then lifts each magnitude to the top of 16 bits.
    uint32_t alignInPair[4]; ///< Does the same for lanes that start with the first or the third magnitude.
    uint32_t extract[4];     ///< Its high product with an aligned lane is the magnitude.
    uint64_t topBits;        ///< The first bit of each magnitude in the window,
    uint64_t lowerBits;      ///< and the others.
    WidthCode codes[1 << kWidthCodeBits];
};

struct GroupUnpackTable {
    NarrowWidth widths[kMaxNarrowWidth + 1];
    /// By the lanes that are zero and the next four bits of the stream: each lane's sign, as 1, -1 or 0.
    alignas(16) int32_t signs[16][16][kGroupSize];
    /// By the lanes that are zero.
    uint8_t signCount[16];
};

extern const GroupUnpackTable kGroupUnpackTable;

} // namespace talvo_plexa
