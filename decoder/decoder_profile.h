// What the decoders know about each bitstream type.
#pragma once

#include "talvo_plexa.h"

#include <cstdint>
#include <span>

namespace talvo_plexa {

constexpr int kUnknownProfile = -1;
constexpr int kKA9Profile = 0;
constexpr int kHfrProfile = 1;        ///< The high-frame-rate mosaic as it is coded.
constexpr int kWidenedHfrProfile = 2; ///< The same, interpolated to the double-Bayer layout.

constexpr bool isDoubleBayerProfile(int profile)
{
    return profile == kKA9Profile || profile == kWidenedHfrProfile;
}
constexpr bool isSingleBayerProfile(int profile)
{
    return profile >= 1000;
}
constexpr bool is2KProfile(int profile)
{
    return profile >= 2000;
}

struct CodedType {
    BITSTREAM_TYPE type;
    BITSTREAM_GROUP group;
    int profile;
    uint32_t width, height; ///< As the picture header has them; 0 where the clip or the source decides.

    bool isRaw() const;
};

/// Every type. Of two with one group and one size, the one that a picture header stands for comes first.
std::span<const CodedType> codedTypes();

/// Null for a value that is no type.
const CodedType* findCodedType(uint32_t type);

int getDecoderProfile(uint32_t type, bool hfrSelect);

} // namespace talvo_plexa
