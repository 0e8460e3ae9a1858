/*
 * Checks the output geometry against fixed numbers: output sizes, where the picture sits in them,
 * which resolutions a bitstream type offers, decode levels, resize patterns and stripe heights.
 * Most tests walk a table of cases, and a trace names the row that failed, so a new case usually
 * needs just one more row. The last test has no expected numbers. It sweeps free output sizes and
 * compares the rounded destination of the resize with the placement already stored in the same
 * parameter block.
 */
#include "control/chain_rules.h"
#include "control/resize_patterns.h"
#include "control/resolution.h"
#include "pipeline/platform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa {
namespace {

// Returns the message itself rather than a string, so that a caller can stream more onto it, as
// the decode level test does with the quality.
testing::Message describe(uint32_t type, uint32_t resolution)
{
    return testing::Message() << "type " << type << " at " << getResolutionName(resolution);
}

TEST(Geometry, OutputSizeAndPlacement)
{
    // The placements are centred in their outputs. Type 16 is 4096 x 2160, which at 1920 columns
    // leaves 1012 rows, and (1080 - 1012) / 2 starts them at row 34. The 3840 columns of type 97
    // start at (4096 - 3840) / 2 = 128 in a raster of 4096.
    const struct {
        uint32_t type, resolution;
        Size output;
        IntRect placement;
        // Gives type 16 a height of 800 rows instead of 804 at OUTPUT_REZ_HD_DSQ200, which moves
        // the top from 138 to 140. Type 113 keeps its 804 rows even with the flag set.
        bool fixedRows = false;
    } cases[] = {
        {16, OUTPUT_REZ_FULL, {4096, 2160}, {0, 0, 4096, 2160}},
        {385, OUTPUT_REZ_SIXTEENTH, {343, 144}, {0, 0, 343, 144}},
        {16, OUTPUT_REZ_4KP, {4128, 2192}, {0, 0, 4128, 2192}},
        {17, OUTPUT_REZ_2KP, {2064, 1096}, {0, 0, 2064, 1096}},
        {17, OUTPUT_REZ_HKP, {516, 274}, {0, 0, 516, 274}},
        {17, OUTPUT_REZ_QKP, {256, 135}, {0, 0, 256, 135}},
        {0, OUTPUT_REZ_QKP, {260, 138}, {0, 0, 260, 138}},
        {16, OUTPUT_REZ_QFHD, {3840, 2160}, {0, 0, 3840, 2160}},
        {16, OUTPUT_REZ_HD_ENTIRE, {1920, 1080}, {0, 34, 1920, 1012}},
        {97, OUTPUT_REZ_4K_ENTIRE, {4096, 2160}, {128, 0, 3840, 2160}},
        {16, OUTPUT_REZ_HD_DSQ200, {1920, 1080}, {0, 138, 1920, 804}},
        {16, OUTPUT_REZ_HD_DSQ200, {1920, 1080}, {0, 140, 1920, 800}, true},
        {113, OUTPUT_REZ_HD_DSQ200, {1920, 1080}, {0, 138, 1920, 804}, true},
        {769, OUTPUT_REZ_HD, {1920, 1080}, {0, 0, 1920, 1080}}, // No size to divide by.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.type, c.resolution));
        const ScalingBlock block = setupDefaultGeometry(BitstreamFormat(c.type), c.resolution, c.fixedRows);
        EXPECT_EQ(block.output, c.output);
        EXPECT_EQ(block.placement, c.placement);
    }
}

TEST(Geometry, DesqueezeAndCropChooseTheSourceRectangle)
{
    // Stretched to 2000 x 500 and cropped to 3:1, of which 1500 stretched columns are 750 of the source's.
    const PlexaControlResizer resizer{0, 0, 600, 400, 6, 3, 1};
    // The cropped 3:1 picture takes all 600 output columns and so 600 / 3 = 200 rows, which start
    // at (400 - 200) / 2 = 100.
    const ScalingBlock block = setupResizeGeometry({1000, 500}, OUTPUT_REZ_FREE, resizer);
    // The picture begins at (16, 8) in its raster. The crop drops (1000 - 750) / 2 = 125 source
    // columns on the left, so the source rectangle starts at 16 + 125 = 141, while its rows are
    // untouched.
    const ResizeRects rects = computeResizeRects({16, 8, 1000, 500}, block);
    EXPECT_EQ(rects.source, (FloatRect{141, 8, 750, 500}));
    EXPECT_EQ(rects.dest, (FloatRect{0, 100, 600, 200}));
    EXPECT_EQ(block.placement, (IntRect{0, 100, 600, 200}));

    // A level resolution grows with the stretch instead.
    EXPECT_EQ(setupResizeGeometryEx(BitstreamFormat(16), OUTPUT_REZ_HALF, resizer).output, (Size{3240, 1080}));
}

TEST(Geometry, MarkerLiesInsideThePictureUnlessItWouldFrameAllOfIt)
{
    // The 200 x 100 picture fills 400 x 200 of the square output, from row 100. The marker is
    // fitted into that area and not into the whole output, with width and height read as a ratio.
    const auto withMarker = [](uint32_t width, uint32_t height) {
        return setupResizeGeometry({200, 100}, OUTPUT_REZ_FREE, {0, 0, 400, 400, 0, 0, 0, width, height});
    };
    // At 1:1 the 200 rows are the limit, so the marker is 200 wide and starts at column 100. At
    // 4:1 the 400 columns are the limit, which leaves 100 rows from row 150.
    EXPECT_EQ(withMarker(1, 1).markerRect, (IntRect{100, 100, 200, 200}));
    EXPECT_EQ(withMarker(4, 1).markerRect, (IntRect{0, 150, 400, 100}));
    // The picture itself is 2:1. A ratio of 2.003 still counts as different and keeps its marker,
    // but 2.001 is close enough to be dropped. A change of the tolerance must stay between these
    // two.
    EXPECT_TRUE(withMarker(2003, 1000).hasMarker());
    EXPECT_FALSE(withMarker(2001, 1000).hasMarker());
    // A zero in the ratio means that there is no marker, so it must be caught before anything is
    // divided by it.
    EXPECT_FALSE(withMarker(2, 0).hasMarker());
}

TEST(Geometry, ResolutionsOfEachFamily)
{
    // WithResizer stands for a resolution that is refused when the last argument of
    // isResolutionAvailable is false and offered when it is true.
    enum Availability { Never, WithResizer, Always };
    const struct {
        uint32_t type, resolution;
        Availability availability;
    } cases[] = {
        {0, OUTPUT_REZ_8K, Always},           {1, OUTPUT_REZ_6K, Never},
        {16, OUTPUT_REZ_EX_8K_DCI, Always},   {16, OUTPUT_REZ_4K_1K, Always},
        {17, OUTPUT_REZ_QFHD, WithResizer},   {17, OUTPUT_REZ_EX_8K_UHD, WithResizer},
        {17, OUTPUT_REZ_SIXTEENTH, Never},    {17, OUTPUT_REZ_QKP, Always},
        {97, OUTPUT_REZ_HD_DSQ200, Always},   {97, OUTPUT_REZ_HD_DSQ130, Never},
        {769, OUTPUT_REZ_1K, Never},          {61440, OUTPUT_REZ_2KP, Never},
        {61441, OUTPUT_REZ_SIXTEENTH, Never}, {61441, OUTPUT_REZ_4K, WithResizer},
        {61441, OUTPUT_REZ_4KP, Never},       {61441, OUTPUT_REZ_EX_8K_DCI, Always},
        {2, OUTPUT_REZ_FULL, Never},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.type, c.resolution));
        // The two calls together tell the three states apart: Never expects false twice,
        // WithResizer false then true, and Always true twice.
        EXPECT_EQ(isResolutionAvailable(BitstreamFormat(c.type), c.resolution, false), c.availability == Always);
        EXPECT_EQ(isResolutionAvailable(BitstreamFormat(c.type), c.resolution, true), c.availability != Never);
    }
}

TEST(Geometry, DecodeLevelAndFixedPattern)
{
    // The quality can change both results: type 16 at OUTPUT_REZ_HD goes from level 1 with pattern
    // 4 to level 0 with pattern 9. The unknown resolution 12345 must give level 0 and pattern 1,
    // just as OUTPUT_REZ_FREE does.
    const struct {
        uint32_t type, resolution, quality, level, pattern;
    } cases[] = {
        {16, OUTPUT_REZ_HD, 0, 1, 4},     {16, OUTPUT_REZ_HD, 1, 0, 9},         {17, OUTPUT_REZ_HD, 1, 0, 4},
        {16, OUTPUT_REZ_HALF, 1, 0, 8},   {17, OUTPUT_REZ_HALF, 0, 1, 5},       {17, OUTPUT_REZ_FULL, 1, 0, 3},
        {16, OUTPUT_REZ_QK, 0, 4, 7},     {16, OUTPUT_REZ_SIXTEENTH, 0, 4, 7},  {17, OUTPUT_REZ_QKP, 0, 3, 7},
        {0, OUTPUT_REZ_QKP, 0, 4, 1},     {16, OUTPUT_REZ_HD_ENTIRE, 0, 1, 11}, {16, OUTPUT_REZ_HD_ENTIRE, 1, 0, 10},
        {16, OUTPUT_REZ_4K_1K, 0, 0, 21}, {16, OUTPUT_REZ_2KP, 1, 1, 1},        {0, OUTPUT_REZ_6K, 0, 0, 17},
        {337, OUTPUT_REZ_2K, 0, 2, 3},    {16, OUTPUT_REZ_FREE, 0, 0, 1},       {16, 12345, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.type, c.resolution) << ", quality " << c.quality);
        EXPECT_EQ(getDecodeLevel(BitstreamFormat(c.type), c.resolution, nullptr, c.quality), c.level);
        EXPECT_EQ(getDevelopResizeMode(BitstreamFormat(c.type), c.resolution, c.quality), c.pattern);
    }
}

TEST(Geometry, StripesShrinkToSmallPicturesAndGrowWithTheShiftAndManyThreads)
{
    const auto paramOf = [](uint32_t type, uint32_t resolution, uint32_t processMode, bool onDevice, uint32_t threads) {
        PlexaParam param = makePlexaParam(PlexaControl5{processMode, type, resolution}, nullptr, nullptr);
        // The address merely makes the handle non-null. It is no OpenCL device, so the code
        // reached from here may compare it with null but must not pass it to an OpenCL call.
        param.device = onDevice ? reinterpret_cast<cl_device_id>(&param) : nullptr;
        param.number_of_threads = threads;
        return param;
    };
    const auto lines = [&](uint32_t type, uint32_t resolution, uint32_t processMode, bool onDevice,
                           uint32_t threads = 1) {
        return getLinesPerUnit(paramOf(type, resolution, processMode, onDevice, threads));
    };
    // The host starts from 64 rows and a device from 256. At OUTPUT_REZ_SIXTEENTH the device's
    // stripes shrink to 128 rows for type 16 and to 64 for type 628.
    EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 1, false), 64u);
    EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 1, true), 256u);
    EXPECT_EQ(lines(16, OUTPUT_REZ_SIXTEENTH, 1, true), 128u);
    EXPECT_EQ(lines(628, OUTPUT_REZ_SIXTEENTH, 1, true), 64u);
    // The top byte of the mode is a shift here: 64 << 2 is 256. In the short form below, 256 << 1
    // gives 512.
    EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 0x02000001, false), 256u);
    EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 0x716D7463, false), 256u); // Its high bits are no shift,
    EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 0x01007463, false), 512u); // but those of the short form are.

    // Many workers take taller stripes on the host, where the picture has the rows; a few workers do not.
    EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 1, false, 2), 64u);
    // The taller stripes are expected only where the machine has at least eight logical
    // processors. A smaller one skips these checks, so a pass there says nothing about them.
    if (getLogicalProcessorCount() >= 8) {
        // Eight threads double the host's stripes, with a shift (256 to 512) as well as without
        // (64 to 128). The small picture stays at 64 rows, and the device's 256 do not depend on
        // the threads.
        EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 1, false, 8), 128u);
        EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 0x02000001, false, 8), 512u);
        EXPECT_EQ(lines(628, OUTPUT_REZ_SIXTEENTH, 1, false, 8), 64u);
        EXPECT_EQ(lines(16, OUTPUT_REZ_FULL, 1, true, 8), 256u);
    }
}

/// A reduced decode rounds the picture up to whole samples. The resize must still fill the placement, which is fitted
/// at full size, and nothing but it.
TEST(Geometry, FreeSizesFillTheirPlacementAtEveryDecodeLevel)
{
    const struct {
        BITSTREAM_GROUP group;
        ImageSizeInfo size;
        uint32_t maxWidth, maxHeight;
    } clips[] = {
        {BITSTREAM_MZ_ZELT, {6080, 3224, 6054, 3192}, 1024, 1024},
        {BITSTREAM_MZ_ZELT, {6080, 2568, 6048, 2534}, 1024, 1024},
        {BITSTREAM_TM4, {5824, 4886, 5792, 4854}, 1024, 1024},
        {BITSTREAM_KB7_ZELT, {4128, 2192, 4096, 2160}, 1024, 1024},
        {BITSTREAM_YT41, {200, 120, 200, 120}, 100, 60},
        {BITSTREAM_YT41, {544, 300, 544, 300}, 68, 40},
        {BITSTREAM_YT41, {204, 120, 204, 120}, 68, 40},
    };
    for (const auto& clip : clips) {
        // Counts the tries that decoded at a reduced level, over both sweeps of a clip.
        uint32_t reduced = 0;
        const auto expectFilled = [&](uint32_t width, uint32_t height, DEBAYER_QUALITY quality) {
            PlexaControlEx3 control{.process_mode = PROCESS_MODE_NATIVE,
                                    .bitstream_group = clip.group,
                                    .image_size = clip.size,
                                    .output_resolution = OUTPUT_REZ_FREE,
                                    .debayer_quality = quality};
            const PlexaControlResizer resizer{.output_width = width, .output_height = height};
            const PlexaParam param = makePlexaParam(control, &resizer, nullptr);
            reduced += getDecodeLevel(param) != 0;
            // The destination is in fractions of a pixel. Rounding must land exactly on the
            // placement: one row less would leave a gap, one more would write outside it.
            const IntRect filled = roundRect(getFreeResize(param).rects.dest);
            EXPECT_EQ(filled, param.scaling.placement)
                << "group " << clip.group << ", " << clip.size.width << " x " << clip.size.height << " to " << width
                << " x " << height << " at level " << getDecodeLevel(param) << ", quality " << quality;
        };
        // Sizes of the picture's own aspect, which fill the raster, and of any other.
        const double aspect = static_cast<double>(clip.size.active_width) / clip.size.active_height;
        // Heights are tried one row either side of the exact aspect, where rounding is most
        // delicate. For 200 x 120, width 50 gives 29, 30 and 31. Width 2 gives 0, 1 and 2, and the
        // 0 is skipped.
        for (uint32_t width = 2; width <= clip.maxWidth; width += clip.maxWidth > 100 ? 2 : 1) {
            for (const int64_t step : {-1, 0, 1}) {
                const int64_t height = std::llround(width / aspect) + step;
                if (height > 0)
                    expectFilled(width, static_cast<uint32_t>(height), DEBAYER_STANDARD_QUALITY);
            }
        }
        // The steps are integer divisions, so a limit below 16 would make a step of 0 and an
        // endless loop. A limit of 100 steps by 6 and one of 40 by 2.
        for (uint32_t width = 1; width <= clip.maxWidth; width += clip.maxWidth / 16)
            for (uint32_t height = 1; height <= clip.maxHeight; height += clip.maxHeight / 16)
                for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY})
                    expectFilled(width, height, quality);
        // Without this, a clip whose sizes all decoded at level 0 would pass and prove nothing
        // about reduced decodes.
        EXPECT_GT(reduced, 100u);
    }
}

} // namespace
} // namespace talvo_plexa
