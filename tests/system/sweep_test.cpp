// A sample of the full sweep: each road through the chain once, and the corners where the full one has found faults.

#include "tests/system/sweep.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

constexpr DEBAYER_QUALITY kStandard = DEBAYER_STANDARD_QUALITY, kHigh = DEBAYER_HIGH_QUALITY;
constexpr SweepFormat kPlanar{false, OUTPUT_FORMAT_RGB_U16_PLANAR}, kV210{true, COLOR_FORMAT_V210},
    kBgra{true, COLOR_FORMAT_BGRA_U8};
// Names for the booleans of Configuration, which the tests fill by position.
constexpr bool kFixedRatio = true, kOnDevice = true;

TEST(Sweep, EveryFormatShowsThePicture)
{
    SweepClip clip(YT41_ZELT_BITSTREAM);
    size_t accepted = 0;
    for (const SweepFormat format : allFormats())
        accepted += clip.check({OUTPUT_REZ_FREE, kStandard, format});
    // An exact count, so a format that becomes refused, or newly accepted, shows up even though
    // check itself treats either answer as valid.
    EXPECT_EQ(accepted, 14u);
    EXPECT_TRUE(clip.check({OUTPUT_REZ_HD_ENTIRE, kStandard, kPlanar, kFixedRatio}));
}

TEST(Sweep, EveryResolutionShowsThePictureOrIsRefused)
{
    SweepClip clip(KC3RAW_BITSTREAM_2K);
    size_t accepted = 0;
    for (const OUTPUT_RESOLUTION resolution : allResolutions()) {
        // The same clip serves all configurations, so the frame is encoded once.
        for (const bool fixedRatio : {false, true})
            accepted += clip.check({resolution, kStandard, kPlanar, fixedRatio});
    }
    // Only a lower bound: check cannot tell a wrongly refused resolution from a rightly refused
    // one, and this notices when many drop out.
    EXPECT_GT(accepted, 30u);
    EXPECT_FALSE(clip.check({OUTPUT_REZ_HALF, kHigh, kPlanar, kFixedRatio})) << "this would be a crop";
}

TEST(Sweep, LargeTypesShowThePicture)
{
    SweepClip grell(GRELL_ZELT_BITSTREAM_QFHD);
    EXPECT_TRUE(grell.check({OUTPUT_REZ_HD, kHigh, kV210, kFixedRatio}));
    EXPECT_FALSE(grell.check({OUTPUT_REZ_2K, kStandard, kPlanar, kFixedRatio}));
    EXPECT_FALSE(grell.check({OUTPUT_REZ_HD_DSQ200, kHigh, kPlanar, kFixedRatio}));

    SweepClip highFrameRate(KA9RAW_BITSTREAM_HFR);
    // One of the resolutions in kWithoutPattern: with a fixed ratio, expectedView wants a
    // full-size 4K type to arrive at 4096 x 2160.
    EXPECT_TRUE(highFrameRate.check({OUTPUT_REZ_EX_8K_UHD, kStandard, kBgra, kFixedRatio}));
    EXPECT_TRUE(highFrameRate.check({OUTPUT_REZ_QKP, kStandard, kPlanar}));
}

TEST(Sweep, AStoredSizeBelowTheCodedOneShowsThePictureOnOpenCL)
{
    SweepClip clip(PLW_ZELT_BITSTREAM_1_9K_16_9);
    // The fixed ratio has to be spelled out to reach onDevice behind it. check then also demands
    // that something was launched through OpenCL.
    EXPECT_TRUE(clip.check({OUTPUT_REZ_HD_DSQ200, kHigh, kV210, !kFixedRatio, kOnDevice}));
    EXPECT_TRUE(clip.check({OUTPUT_REZ_SIXTEENTH, kStandard, kPlanar, !kFixedRatio, kOnDevice}));
}

} // namespace
} // namespace talvo_plexa::test
