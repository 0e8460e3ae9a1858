#pragma once

#include "control/size.h"
#include "decoder/decoder_param.h"
#include "talvo_plexa.h"

#include <cstdint>

namespace talvo_plexa {

enum class CameraFamily { Unknown, KA9, KB7, KC3, KD2, GRELL, MZ, TM4, PLW, YT41 };

/// What the library knows about a clip's format: its camera family and its sizes at each decode level.
///
/// The *coded* picture is what the decoder delivers; the *active* picture lies in its middle. The *stored* picture is
/// what a frame holds, which for a few types is smaller than the coded one. A value that is no type has empty sizes.
class BitstreamFormat {
public:
    static constexpr auto kNoType = static_cast<BITSTREAM_TYPE>(-1);

    BitstreamFormat() = default;
    explicit BitstreamFormat(uint32_t type) { setType(type); }

    void setType(uint32_t type) { type_ = static_cast<BITSTREAM_TYPE>(type); }
    /// Takes the group's default type, and returns it.
    BITSTREAM_TYPE setGroup(uint32_t group);
    void setGroupAndSize(uint32_t group, const ImageSizeInfo& size);
    /// As setGroupAndSize(), but the GRELL group gives kNoType.
    void setGroupAndSizeNoGrell(uint32_t group, const ImageSizeInfo& size);
    /// kNoType if none fits, and for the GRELL group.
    static BITSTREAM_TYPE typeFromGroup(uint32_t group, const ImageSizeInfo& size);

    BITSTREAM_TYPE getType() const { return type_; }
    const char* getTypeName() const;
    /// Empty unless the descriptor was built from a group.
    const char* getGroupName() const;
    CameraFamily getFamily() const;

    uint32_t getWidth(uint32_t level = 0) const;
    uint32_t getHeight(uint32_t level = 0) const;
    uint32_t getActiveWidth(uint32_t level = 0) const;
    uint32_t getActiveHeight(uint32_t level = 0) const;
    /// The stored size.
    uint32_t getRawWidth(uint32_t level = 0) const;
    uint32_t getRawHeight(uint32_t level = 0) const;
    /// Where the active picture starts in the coded one.
    uint32_t getMarginX(uint32_t level) const { return (getWidth(level) - getActiveWidth(level)) / 2; }
    uint32_t getMarginY(uint32_t level) const { return (getHeight(level) - getActiveHeight(level)) / 2; }

    Size getCodedSize(uint32_t level = 0) const { return {getWidth(level), getHeight(level)}; }
    Size getActiveSize(uint32_t level = 0) const { return {getActiveWidth(level), getActiveHeight(level)}; }
    Size getRawSize(uint32_t level = 0) const { return {getRawWidth(level), getRawHeight(level)}; }

    static constexpr uint16_t getBlackLevel() { return 512; }
    static constexpr uint16_t getWhiteLevel() { return 4608; }
    /// The largest frame accepted, in bytes.
    uint32_t getMaxBitstreamSize() const;

    /// Whether an instance initialised for this format can develop a frame identified as `other`.
    bool isCompatible(const BitstreamFormat& other) const;
    bool isWhiteBalanceModeAvailable(uint32_t mode) const;

    bool isKA9() const { return getFamily() == CameraFamily::KA9; }
    bool isKA9Standard() const { return type_ == KA9RAW_BITSTREAM; }
    bool isKA9Hfr() const { return type_ == KA9RAW_BITSTREAM_HFR; }
    bool isKB7() const { return getFamily() == CameraFamily::KB7; }
    bool isKC3() const { return getFamily() == CameraFamily::KC3; }
    bool isKD2() const { return getFamily() == CameraFamily::KD2; }
    bool isMZ() const { return getFamily() == CameraFamily::MZ; }
    bool isTM4() const { return getFamily() == CameraFamily::TM4; }
    bool isPLW() const { return getFamily() == CameraFamily::PLW; }
    bool isYT41() const { return getFamily() == CameraFamily::YT41; }
    bool isGRELL() const { return getFamily() == CameraFamily::GRELL; }
    bool isGRELLHd() const { return type_ == GRELL_ZELT_BITSTREAM_HD; }
    /// The two sizes of KB7, KC3 and KD2.
    bool is4K() const;
    bool is2K() const;
    bool isFullSize4K() const { return isKA9() || is4K(); }
    /// The RAW codestream, as against ZELT.
    bool isRawFormat() const;
    bool isPresetWbOnly() const { return isKA9() || isKB7() || isKC3(); }
    /// Also true for a value that is no type.
    bool isLegacyFamily() const { return !(isMZ() || isTM4() || isPLW() || isYT41()); }
    /// MZ, GRELL, TM4, PLW and YT41: the families without preset matrices and fringe resolutions.
    bool isNewerFamily() const { return !isLegacyFamily() || isGRELL(); }
    /// Whether a picture header alone settles the type.
    bool isIdentifiable() const { return !(isMZ() || isGRELL() || isTM4() || isPLW()); }
    bool hasWLMatrix() const { return isMZ() || isTM4(); }

private:
    BITSTREAM_TYPE type_ = KA9RAW_BITSTREAM;
    uint32_t group_ = UINT32_MAX;
    // From the clip's metadata. Only YT41, which has no fixed size, reads them.
    Size coded_;
    Size active_;
    Size stored_;
};

} // namespace talvo_plexa
