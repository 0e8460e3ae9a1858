/*
 * Checks how a format is found from a group number and frame dimensions, and what sizes, margins
 * and buffer limits follow from it. Formats come either from a bare type number or through
 * formatOf, which fills a default object by group and size. The first test ties the two routes
 * together: the type numbers it expects from groups are the ones that later tests construct
 * directly. Sizes are then checked per decode level, first against fixed numbers and then as a
 * containment rule over the whole 16-bit range of types.
 */
#include "control/bitstream_format.h"

#include <gtest/gtest.h>

namespace talvo_plexa {
namespace {

// A size that matches nothing is not reported here: it shows only in the returned format, whose
// type then reads as -1 once cast to signed.
BitstreamFormat formatOf(uint32_t group, const ImageSizeInfo& size)
{
    BitstreamFormat format;
    format.setGroupAndSize(group, size);
    return format;
}

TEST(BitstreamFormat, GroupAndSizeNameTheType)
{
    const struct {
        uint32_t group;
        ImageSizeInfo size;
        int32_t type;
    } cases[] = {
        {1, {}, 1},
        {3, {2080, 1096}, 65},
        {3, {2081, 1096}, 64},
        {6, {2064, 1096}, 49},
        {7, {4128, 2192, 4096, 2160}, 112},
        {7, {4128, 2192, 1, 1}, 96},
        {7, {4128, 1748, 4096, 1716}, -1}, // A size that only the ZELT group has.
        {8, {4128, 1748}, 117},
        {8, {6080, 3224, 6054, 3192}, 177},
        {8, {6080, 3224, 6054, 3190}, 193}, // Anything but the wide twin's exact picture is the narrow twin.
        {9, {8256, 4384, 8192, 4320}, 321},
        {9, {8664, 4580}, 401},
        {10, {8640, 4876}, 529}, // PLW goes by the stored size,
        {10, {8664, 4888}, -1},  // not by the coded one.
        {11, {}, 769},
        {12, {4128, 2192}, -1},
        {61440, {1920, 1080}, 61441},
        {61440, {3872, 2192}, 61440},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int32_t>(formatOf(c.group, c.size).getType()), c.type) << "group " << c.group;

    // 3872 x 2192 does find a type in the last row above, under group 61440. This setter must
    // leave the format without one for the Grell group.
    BitstreamFormat format;
    format.setGroupAndSizeNoGrell(BITSTREAM_GRELL, {3872, 2192});
    EXPECT_EQ(format.getType(), BitstreamFormat::kNoType);
}

TEST(BitstreamFormat, SizesAtEachLevel)
{
    // Halves do not round one way throughout. For type 17, three halvings take the coded height
    // from 548 to 68.5, expected as 68, and the active height from 540 to 67.5, also 68. For type
    // 289, half of 1221 is 610.5, expected as 611. Type 769 is a known type, yet its sizes are
    // empty.
    const struct {
        uint32_t type, level;
        Size coded, active, stored;
    } cases[] = {
        {0, 4, {260, 138}, {256, 135}, {260, 138}},
        {17, 1, {1032, 548}, {1024, 540}, {1032, 548}},
        {17, 4, {129, 68}, {128, 68}, {129, 68}},
        {289, 2, {1456, 1221}, {1448, 1214}, {1456, 1221}},
        {289, 3, {728, 611}, {724, 607}, {728, 611}},
        {385, 4, {364, 146}, {343, 144}, {364, 146}},
        {529, 4, {542, 306}, {540, 304}, {540, 304}},
        {577, 0, {6080, 3224}, {6052, 3192}, {6080, 3208}},
        {769, 0, {}, {}, {}},
        {2, 0, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", level " << c.level);
        const BitstreamFormat format(c.type);
        EXPECT_EQ(format.getCodedSize(c.level), c.coded);
        EXPECT_EQ(format.getActiveSize(c.level), c.active);
        EXPECT_EQ(format.getRawSize(c.level), c.stored);
    }
}

TEST(BitstreamFormat, EveryTypeHoldsItsPictureAtEveryLevel)
{
    uint32_t types = 0;
    // The counter is wider than 16 bits because the bound is inclusive; a uint16_t would wrap to 0
    // and never leave the loop.
    for (uint32_t type = 0; type <= UINT16_MAX; ++type) {
        const BitstreamFormat format(type);
        if (format.getFamily() == CameraFamily::Unknown)
            continue;
        ++types;
        for (uint32_t level = 0; level <= kMaxDecodeLevel; ++level) {
            EXPECT_TRUE(format.getCodedSize(level).covers(format.getRawSize(level))) << type << " at " << level;
            EXPECT_TRUE(format.getCodedSize(level).covers(format.getActiveSize(level))) << type << " at " << level;
        }
    }
    // Keeps the loop from passing with nothing checked. Adding or removing a known type means
    // changing this number.
    EXPECT_EQ(types, 49u);
}

TEST(BitstreamFormat, Yt41IsPaddedOnlyWhileItsMarginIsNarrow)
{
    // The picture of 4000 x 2160 leaves 18 columns and 2 rows over, and the coded size grows by 2
    // both ways while the stored size stays. Level 3 then gives 502.5 and 270.5, expected as 503
    // and 271. At level 1 the coded width is 2010 against 2000, which makes 5 on either side.
    const BitstreamFormat format = formatOf(BITSTREAM_YT41, {4018, 2162, 4000, 2160});
    EXPECT_EQ(format.getCodedSize(), (Size{4020, 2164}));
    EXPECT_EQ(format.getRawSize(), (Size{4018, 2162}));
    EXPECT_EQ(format.getCodedSize(3), (Size{503, 271}));
    EXPECT_EQ(format.getMarginX(1), 5u);

    // With 26 spare columns, and a picture height above the stored one, the size comes back as
    // given. The odd width of 4025 grows by one only.
    EXPECT_EQ(formatOf(BITSTREAM_YT41, {4026, 2162, 4000, 2170}).getCodedSize(), (Size{4026, 2162}));
    EXPECT_EQ(formatOf(BITSTREAM_YT41, {4025, 2160, 4002, 2160}).getWidth(), 4026u);
}

TEST(BitstreamFormat, LargestFrame)
{
    EXPECT_EQ(BitstreamFormat(65).getMaxBitstreamSize(), 73'349'120u);
    EXPECT_EQ(BitstreamFormat(97).getMaxBitstreamSize(), 36'194'304u);
    EXPECT_EQ(BitstreamFormat(61441).getMaxBitstreamSize(), 1936u * 1096 * 4);
    // At four bytes a pixel this is 2^32, one more than uint32_t can hold. The result has to stop
    // at the maximum and not wrap to 0.
    EXPECT_EQ(formatOf(BITSTREAM_YT41, {32768, 32768, 1, 1}).getMaxBitstreamSize(), UINT32_MAX);
}

TEST(BitstreamFormat, OnlyTwinsOfOneCodedSizeAreCompatible)
{
    // Types 177 and 193 both came from 6080 x 3224 in the first test and differ only in the
    // picture inside.
    const auto compatible = [](uint32_t a, uint32_t b) { return BitstreamFormat(a).isCompatible(BitstreamFormat(b)); };
    EXPECT_TRUE(compatible(177, 193));
    EXPECT_TRUE(compatible(321, 305));
    EXPECT_FALSE(compatible(97, 96));
    EXPECT_FALSE(compatible(97, 64));
    EXPECT_FALSE(compatible(193, 209));
    EXPECT_FALSE(compatible(16, 32));
}

} // namespace
} // namespace talvo_plexa
