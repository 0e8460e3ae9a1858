/*
 * Answers questions about a camera clip's format from two constant tables, one of groups and one
 * of types. A caller fixes the type, either directly or by resolving a group and the clip's
 * recorded sizes, and the queries then look up that type's row and scale its sizes to a decode
 * level. Family and RAW questions go from the type to its group, so they never consult the stored
 * group. YT41 has no sizes in its row, so its answers come from the sizes last passed in with a
 * group, which must therefore be set before its dimensions are read.
 */
#include "control/bitstream_format.h"

#include "pipeline/arithmetic.h"

#include <algorithm>
#include <array>

namespace talvo_plexa {
namespace {

struct GroupInfo {
    BITSTREAM_GROUP group;
    const char* name;
    CameraFamily family;
    bool raw;
    // What setGroup() selects when no size is known. For KB7, KC3, KD2 and GRELL it must be the
    // larger type, because typeOfWidth() counts on from it.
    BITSTREAM_TYPE defaultType;
};

// Returned in place of a null pointer, so callers can read the fields of an unknown group without
// a check.
constexpr GroupInfo kNoGroupInfo{{}, "", CameraFamily::Unknown, false, BitstreamFormat::kNoType};
constexpr GroupInfo kGroups[] = {
    {BITSTREAM_KA9, "BITSTREAM_KA9", CameraFamily::KA9, true, KA9RAW_BITSTREAM},
    {BITSTREAM_KA9_HFR, "BITSTREAM_KA9_HFR", CameraFamily::KA9, true, KA9RAW_BITSTREAM_HFR},
    {BITSTREAM_KB7_RAW, "BITSTREAM_KB7_RAW", CameraFamily::KB7, true, KB7RAW_BITSTREAM},
    {BITSTREAM_KB7_ZELT, "BITSTREAM_KB7_ZELT", CameraFamily::KB7, false, KB7_ZELT_BITSTREAM_4K},
    {BITSTREAM_KC3_RAW, "BITSTREAM_KC3_RAW", CameraFamily::KC3, true, KC3RAW_BITSTREAM},
    {BITSTREAM_KC3_ZELT, "BITSTREAM_KC3_ZELT", CameraFamily::KC3, false, KC3_ZELT_BITSTREAM_4K},
    {BITSTREAM_KD2, "BITSTREAM_KD2", CameraFamily::KD2, true, KD2RAW_BITSTREAM},
    {BITSTREAM_MZ_RAW, "BITSTREAM_MZ_RAW", CameraFamily::MZ, true, MZ_RAW_BITSTREAM_4K_17_9},
    {BITSTREAM_MZ_ZELT, "BITSTREAM_MZ_ZELT", CameraFamily::MZ, false, MZ_ZELT_BITSTREAM_4K_17_9},
    {BITSTREAM_TM4, "BITSTREAM_TM4", CameraFamily::TM4, false, TM4_ZELT_BITSTREAM_5_4K_16_9},
    {BITSTREAM_WD, "BITSTREAM_WD", CameraFamily::PLW, false, PLW_ZELT_BITSTREAM_5_8K_16_9},
    {BITSTREAM_YT41, "BITSTREAM_", CameraFamily::YT41, false, YT41_ZELT_BITSTREAM},
    {BITSTREAM_GRELL, "", CameraFamily::GRELL, false, GRELL_ZELT_BITSTREAM_QFHD},
};

struct TypeInfo {
    BITSTREAM_TYPE type;
    const char* name;
    // Links the row to its entry in kGroups. A type whose group is absent there would report the
    // Unknown family.
    uint32_t group;
    Size coded;
    Size active;
    // A row with only two sizes stores exactly its coded size. This must stay declared after
    // `coded`, since members are initialised in order of declaration.
    Size stored = coded;
};

// The empty sizes make the table-based dimensions of an unknown type 0 at each level.
constexpr TypeInfo kNoTypeInfo{BitstreamFormat::kNoType, "internal err", UINT32_MAX, {}, {}};
// Writes the enumerator and its spelling together, so a type's printed name cannot drift from its
// value.
#define NAMED(type) type, #type
// A group may hold several rows with the same stored size, such as the two of BITSTREAM_TM4 at
// 8256 x 4384; typeOfStoredSize() then decides by the active size. A new row whose coded width or
// height does not halve downwards at each level also needs an entry in kIrregularLevels.
constexpr TypeInfo kTypes[] = {
    {NAMED(KA9RAW_BITSTREAM), BITSTREAM_KA9, {4160, 2204}, {4096, 2160}},
    {NAMED(KA9RAW_BITSTREAM_HFR), BITSTREAM_KA9_HFR, {4160, 2204}, {4096, 2160}},
    {NAMED(KB7RAW_BITSTREAM), BITSTREAM_KB7_RAW, {4128, 2192}, {4096, 2160}},
    {NAMED(KB7RAW_BITSTREAM_2K), BITSTREAM_KB7_RAW, {2064, 1096}, {2048, 1080}},
    {NAMED(KC3RAW_BITSTREAM), BITSTREAM_KC3_RAW, {4128, 2192}, {4096, 2160}},
    {NAMED(KC3RAW_BITSTREAM_2K), BITSTREAM_KC3_RAW, {2064, 1096}, {2048, 1080}},
    {NAMED(KD2RAW_BITSTREAM), BITSTREAM_KD2, {4128, 2192}, {4096, 2160}},
    {NAMED(KD2RAW_BITSTREAM_2K), BITSTREAM_KD2, {2064, 1096}, {2048, 1080}},
    {NAMED(KB7_ZELT_BITSTREAM_4K), BITSTREAM_KB7_ZELT, {4128, 2192}, {4096, 2160}},
    {NAMED(KB7_ZELT_BITSTREAM_2K), BITSTREAM_KB7_ZELT, {2064, 1096}, {2048, 1080}},
    {NAMED(KC3_ZELT_BITSTREAM_4K), BITSTREAM_KC3_ZELT, {4128, 2192}, {4096, 2160}},
    {NAMED(KC3_ZELT_BITSTREAM_2K), BITSTREAM_KC3_ZELT, {2064, 1096}, {2048, 1080}},
    {NAMED(MZ_RAW_BITSTREAM_4K_16_9), BITSTREAM_MZ_RAW, {4128, 2192}, {3840, 2160}},
    {NAMED(MZ_ZELT_BITSTREAM_4K_16_9), BITSTREAM_MZ_ZELT, {4128, 2192}, {3840, 2160}},
    {NAMED(MZ_RAW_BITSTREAM_4K_17_9), BITSTREAM_MZ_RAW, {4128, 2192}, {4096, 2160}},
    {NAMED(MZ_ZELT_BITSTREAM_4K_17_9), BITSTREAM_MZ_ZELT, {4128, 2192}, {4096, 2160}},
    {NAMED(MZ_ZELT_BITSTREAM_4K_239_1), BITSTREAM_MZ_ZELT, {4128, 1748}, {4096, 1716}},
    {NAMED(MZ_ZELT_BITSTREAM_4K_4_3), BITSTREAM_MZ_ZELT, {4128, 3048}, {4096, 3024}},
    {NAMED(MZ_ZELT_BITSTREAM_4K_6_5), BITSTREAM_MZ_ZELT, {4128, 3464}, {4096, 3432}},
    {NAMED(MZ_ZELT_BITSTREAM_6K_239_1), BITSTREAM_MZ_ZELT, {6080, 2568}, {6048, 2534}},
    {NAMED(MZ_ZELT_BITSTREAM_6K_17_9), BITSTREAM_MZ_ZELT, {6080, 3224}, {6054, 3192}},
    {NAMED(MZ_ZELT_BITSTREAM_6K_16_9), BITSTREAM_MZ_ZELT, {6080, 3224}, {5674, 3192}},
    {NAMED(MZ_ZELT_BITSTREAM_6K_185_1), BITSTREAM_MZ_ZELT, {6080, 3304}, {6054, 3272}},
    {NAMED(MZ_ZELT_BITSTREAM_6K_3_2), BITSTREAM_MZ_ZELT, {6080, 4056}, {6048, 4032}},
    {NAMED(TM4_ZELT_BITSTREAM_5_4K_16_9), BITSTREAM_TM4, {5824, 3088}, {5434, 3056}},
    {NAMED(TM4_ZELT_BITSTREAM_5_8K_17_9), BITSTREAM_TM4, {5824, 3088}, {5792, 3056}},
    {NAMED(TM4_ZELT_BITSTREAM_5_8K_6_5), BITSTREAM_TM4, {5824, 4886}, {5792, 4854}},
    {NAMED(TM4_ZELT_BITSTREAM_7_6K_16_9), BITSTREAM_TM4, {8256, 4384}, {7680, 4320}},
    {NAMED(TM4_ZELT_BITSTREAM_8_2K_17_9), BITSTREAM_TM4, {8256, 4384}, {8192, 4320}},
    {NAMED(TM4_ZELT_BITSTREAM_8_6K_3_2), BITSTREAM_TM4, {8664, 5784}, {8640, 5760}},
    {NAMED(TM4_ZELT_BITSTREAM_5_8K_4_3), BITSTREAM_TM4, {5824, 4308}, {5792, 4276}},
    {NAMED(TM4_ZELT_BITSTREAM_8_2K_239_1), BITSTREAM_TM4, {8256, 3496}, {8192, 3432}},
    {NAMED(TM4_ZELT_BITSTREAM_5_5K_239_1), BITSTREAM_TM4, {5824, 2328}, {5480, 2296}},
    {NAMED(TM4_ZELT_BITSTREAM_8_1K_16_9), BITSTREAM_TM4, {8664, 4580}, {8100, 4556}},
    {NAMED(TM4_ZELT_BITSTREAM_8_6K_17_9), BITSTREAM_TM4, {8664, 4580}, {8640, 4556}},
    {NAMED(PLW_ZELT_BITSTREAM_5_8K_16_9), BITSTREAM_WD, {5792, 3264}, {5760, 3240}},
    {NAMED(PLW_ZELT_BITSTREAM_8_6K_16_9), BITSTREAM_WD, {8664, 4888}, {8632, 4856}, {8640, 4876}},
    {NAMED(PLW_ZELT_BITSTREAM_5_8K_17_9), BITSTREAM_WD, {5792, 3060}, {5760, 3036}},
    {NAMED(PLW_ZELT_BITSTREAM_8_6K_17_9), BITSTREAM_WD, {8664, 4584}, {8632, 4552}, {8640, 4572}},
    {NAMED(PLW_ZELT_BITSTREAM_6K_17_9), BITSTREAM_WD, {6080, 3224}, {6052, 3192}, {6080, 3208}},
    {NAMED(PLW_ZELT_BITSTREAM_4K_17_9), BITSTREAM_WD, {4128, 2192}, {4096, 2160}, {4128, 2168}},
    {NAMED(PLW_ZELT_BITSTREAM_6K_16_9), BITSTREAM_WD, {6080, 3432}, {6052, 3404}, {6080, 3420}},
    {NAMED(PLW_ZELT_BITSTREAM_4K_4_3), BITSTREAM_WD, {4280, 3208}, {4256, 3192}},
    {NAMED(PLW_ZELT_BITSTREAM_3_8K_16_9), BITSTREAM_WD, {3872, 2192}, {3840, 2160}, {3872, 2168}},
    {NAMED(PLW_ZELT_BITSTREAM_5_8K_6_5), BITSTREAM_WD, {5856, 4880}, {5828, 4856}, {5840, 4876}},
    {NAMED(PLW_ZELT_BITSTREAM_1_9K_16_9), BITSTREAM_WD, {1952, 1104}, {1920, 1080}, {1936, 1096}},
    {NAMED(YT41_ZELT_BITSTREAM), BITSTREAM_YT41, {0, 0}, {0, 0}},
    {NAMED(GRELL_ZELT_BITSTREAM_QFHD), BITSTREAM_GRELL, {3872, 2192}, {3840, 2160}},
    {NAMED(GRELL_ZELT_BITSTREAM_HD), BITSTREAM_GRELL, {1936, 1096}, {1920, 1080}},
};
#undef NAMED

/// Dimensions at levels 0 to 4 that are not halved downwards throughout, as all others are.
constexpr std::array<uint32_t, kMaxDecodeLevel + 1> kIrregularLevels[] = {
    {1748, 874, 437, 219, 110},   {2168, 1084, 542, 271, 136},  {2204, 1102, 551, 276, 138},
    {2328, 1164, 582, 291, 146},  {3060, 1530, 765, 383, 192},  {3224, 1612, 806, 403, 202},
    {3420, 1710, 855, 427, 214},  {3432, 1716, 858, 429, 215},  {4056, 2028, 1014, 507, 254},
    {4280, 2140, 1070, 535, 268}, {4308, 2154, 1077, 539, 270}, {4572, 2286, 1143, 571, 286},
    {4580, 2290, 1145, 573, 286}, {4584, 2292, 1146, 573, 287}, {4886, 2443, 1221, 611, 306},
    {4888, 2444, 1222, 611, 306}, {5784, 2892, 1446, 723, 362}, {8664, 4332, 2166, 1083, 542},
};

/// Frames up to this width are of the smaller type of a group that has two.
constexpr uint32_t kMax2KWidth = 2080;
constexpr uint32_t kLegacyMaxBitstreamSize = 73'349'120;
// Used only to derive a size limit from the coded picture, not to describe how a frame is packed.
constexpr uint32_t kMaxBytesPerPixel = 4;

const GroupInfo& groupInfo(uint32_t group)
{
    const auto* found = std::ranges::find(kGroups, group, &GroupInfo::group);
    return found != std::end(kGroups) ? *found : kNoGroupInfo;
}

const TypeInfo& typeInfo(BITSTREAM_TYPE type)
{
    const auto* found = std::ranges::find(kTypes, type, &TypeInfo::type);
    return found != std::end(kTypes) ? *found : kNoTypeInfo;
}

// Looks a width or a height up by its full value alone, so one entry serves every type that has
// that dimension. At level 3, 2204 gives the tabled 276 where a shift would give 275, while 2192
// is not listed and gives 2192 >> 3 = 274. The level indexes the row, so it must not exceed
// kMaxDecodeLevel.
uint32_t tabledAtLevel(uint32_t full, uint32_t level)
{
    for (const auto& levels : kIrregularLevels)
        if (levels[0] == full)
            return levels[level];
    return full >> level;
}

uint32_t roundedUpAtLevel(uint32_t full, uint32_t level)
{
    // An active height of 2534 is 633.5 lines at level 2 and counts as 634.
    return ceilDiv(full, 1u << level);
}

/// Pads to a multiple of 4, unless the margin around the active picture is already wide (or negative).
uint32_t padded(uint32_t stored, uint32_t active)
{
    // The margin is unsigned, so a stored size below the active one wraps to a huge value and ends
    // the loop at once. With 4096 active, 4098 grows to 4100 but 4126 stays, its margin being 30.
    // The limit is tested again at each step, so the result is not always a multiple of 4: 4117
    // around 4094 stops at 4118.
    constexpr uint32_t kWideMargin = 24;
    while (stored % 4 != 0 && stored - active < kWideMargin)
        ++stored;
    return stored;
}

/// Of two types that store the same size, the one with the wider active picture is chosen only by naming it exactly.
BITSTREAM_TYPE typeOfStoredSize(uint32_t group, Size stored, Size active)
{
    const TypeInfo* narrowest = nullptr;
    for (const TypeInfo& info : kTypes) {
        // The group has to match as well, since the RAW and ZELT types of MZ share sizes.
        if (info.group != group || info.stored != stored)
            continue;
        // An exact match wins at once, even if a narrower row was met before it.
        if (info.active == active)
            return info.type;
        // A 6080 x 3224 clip of BITSTREAM_MZ_ZELT with an unlisted active size falls to the type
        // 5674 wide, not the one 6054 wide. On equal widths the earlier row stays.
        if (!narrowest || info.active.width < narrowest->active.width)
            narrowest = &info;
    }
    return narrowest ? narrowest->type : BitstreamFormat::kNoType;
}

/// In a group of two sizes, the smaller type follows the default one.
BITSTREAM_TYPE typeOfWidth(uint32_t group, uint32_t width)
{
    // Relies on the order of the enumeration: the smaller type's value must be the default's plus
    // one. A width of 2064 adds 1, and 4128 adds nothing. Call it only for a group that has two
    // sizes.
    return static_cast<BITSTREAM_TYPE>(groupInfo(group).defaultType + (width <= kMax2KWidth ? 1 : 0));
}

} // namespace

BITSTREAM_TYPE BitstreamFormat::setGroup(uint32_t group)
{
    // The recorded sizes are left as they were, which matters only to YT41.
    group_ = group;
    return type_ = groupInfo(group).defaultType;
}

void BitstreamFormat::setGroupAndSize(uint32_t group, const ImageSizeInfo& size)
{
    setGroupAndSizeNoGrell(group, size);
    // The call above has left kNoType for this group, so the type is settled here from the width
    // alone.
    if (group == BITSTREAM_GRELL)
        type_ = typeOfWidth(group, size.width);
}

void BitstreamFormat::setGroupAndSizeNoGrell(uint32_t group, const ImageSizeInfo& size)
{
    group_ = group;
    type_ = typeFromGroup(group, size);
    stored_ = {size.width, size.height};
    active_ = {size.active_width, size.active_height};
    // Each axis is padded by its own margin. A YT41 clip storing 1922 x 1082 around 1920 x 1080
    // gets a coded size of 1924 x 1084.
    coded_ = {padded(size.width, size.active_width), padded(size.height, size.active_height)};
}

BITSTREAM_TYPE BitstreamFormat::typeFromGroup(uint32_t group, const ImageSizeInfo& size)
{
    switch (groupInfo(group).family) {
    case CameraFamily::KA9:
    // The size plays no part here: the two KA9 types have a group each, and YT41 has a single
    // type.
    case CameraFamily::YT41: return groupInfo(group).defaultType;
    case CameraFamily::KB7:
    case CameraFamily::KC3:
    case CameraFamily::KD2: return typeOfWidth(group, size.width);
    case CameraFamily::MZ:
    case CameraFamily::TM4:
    case CameraFamily::PLW:
        return typeOfStoredSize(group, {size.width, size.height}, {size.active_width, size.active_height});
    default: return kNoType;
    }
}

const char* BitstreamFormat::getTypeName() const
{
    return typeInfo(type_).name;
}

const char* BitstreamFormat::getGroupName() const
{
    // Reads the stored group, not the type's, so a later setType() does not change the answer.
    return groupInfo(group_).name;
}

CameraFamily BitstreamFormat::getFamily() const
{
    // Goes through the type, so it also works after a bare setType(), which leaves the stored
    // group untouched.
    return groupInfo(typeInfo(type_).group).family;
}

uint32_t BitstreamFormat::getWidth(uint32_t level) const
{
    // The sizes from the metadata are not in the table of irregular levels, so they are simply
    // rounded up.
    return isYT41() ? roundedUpAtLevel(coded_.width, level) : tabledAtLevel(typeInfo(type_).coded.width, level);
}

uint32_t BitstreamFormat::getHeight(uint32_t level) const
{
    return isYT41() ? roundedUpAtLevel(coded_.height, level) : tabledAtLevel(typeInfo(type_).coded.height, level);
}

uint32_t BitstreamFormat::getActiveWidth(uint32_t level) const
{
    // Active sizes round up for all families; the irregular table covers only coded and stored
    // sizes.
    return roundedUpAtLevel(isYT41() ? active_.width : typeInfo(type_).active.width, level);
}

uint32_t BitstreamFormat::getActiveHeight(uint32_t level) const
{
    return roundedUpAtLevel(isYT41() ? active_.height : typeInfo(type_).active.height, level);
}

uint32_t BitstreamFormat::getRawWidth(uint32_t level) const
{
    return isYT41() ? roundedUpAtLevel(stored_.width, level) : tabledAtLevel(typeInfo(type_).stored.width, level);
}

uint32_t BitstreamFormat::getRawHeight(uint32_t level) const
{
    return isYT41() ? roundedUpAtLevel(stored_.height, level) : tabledAtLevel(typeInfo(type_).stored.height, level);
}

uint32_t BitstreamFormat::getMaxBitstreamSize() const
{
    if (isFullSize4K() || is2K())
        return kLegacyMaxBitstreamSize;
    // Widened before multiplying, and compared by division, so that large YT41 sizes saturate at
    // UINT32_MAX instead of wrapping. A PLW type of 5792 x 3264 gives 18,905,088 pixels and a
    // limit of 75,620,352 bytes.
    const uint64_t pixels = uint64_t{getWidth()} * getHeight();
    return pixels > UINT32_MAX / kMaxBytesPerPixel ? UINT32_MAX : static_cast<uint32_t>(pixels * kMaxBytesPerPixel);
}

bool BitstreamFormat::isCompatible(const BitstreamFormat& other) const
{
    // A picture header cannot tell apart the MZ or TM4 types that differ only in their active picture.
    if (isMZ() || isTM4())
        return typeInfo(type_).group == typeInfo(other.type_).group && getCodedSize() == other.getCodedSize();
    return type_ == other.type_;
}

bool BitstreamFormat::isWhiteBalanceModeAvailable(uint32_t mode) const
{
    if (isPresetWbOnly())
        return mode == WB_MODE_PRESET || mode == WB_MODE_UNDEFINED;
    // GRELL accepts every mode; the remaining families refuse only the undefined one.
    return isGRELL() || mode != WB_MODE_UNDEFINED;
}

bool BitstreamFormat::is4K() const
{
    // Other families answer false here and in is2K(), even for a type with 4K in its name.
    return (isKB7() || isKC3() || isKD2()) && getWidth() > kMax2KWidth;
}

bool BitstreamFormat::is2K() const
{
    return (isKB7() || isKC3() || isKD2()) && getWidth() <= kMax2KWidth;
}

bool BitstreamFormat::isRawFormat() const
{
    return groupInfo(typeInfo(type_).group).raw;
}

} // namespace talvo_plexa
