// What a host can ask without developing anything.

#include "tests/api/host.h"

#include <gmock/gmock.h>

namespace talvo_plexa::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::FieldsAre;

TEST(Queries, AttributeDescribesPlanesAndPicture)
{
    DevelopRequest request = developRequest(BITSTREAM_KB7_ZELT, k4KSize, OUTPUT_REZ_HD_ENTIRE);
    request.color = cameraColor(COLOR_FORMAT_YUV422_U16);
    Developer host;
    PlexaAttribute2 attribute{};
    ASSERT_EQ(host.getAttribute(request, attribute), 0);
    EXPECT_THAT(attribute.width, Each(1920u));
    EXPECT_THAT(attribute.height, Each(1080u));
    // Bytes per plane: 16-bit luma takes 1920 * 2 = 3840 bytes a line, and each chroma plane, with
    // half the samples, 1920. The reported width stays 1920 for all three.
    EXPECT_THAT(attribute.size, ElementsAre(3840u * 1080, 1920u * 1080, 1920u * 1080));
    // Rows 34 to 1045 are 1012 rows of picture, which leaves 34 rows above and 34 below in 1080.
    EXPECT_THAT(attribute.picture_area, Each(FieldsAre(34, 1045, 0, 1919)));

    request.color = cameraColor(COLOR_FORMAT_V210);
    ASSERT_EQ(host.getAttribute(request, attribute), 0);
    // V210 packs 48 pixels into 128 bytes, so a line of 1920 pixels takes 40 * 128 = 5120 bytes.
    // There is one plane, and the sizes of the other two are zero.
    EXPECT_THAT(attribute.size, ElementsAre(5120u * 1080, 0, 0));
    EXPECT_THAT(attribute.picture_area[1], FieldsAre(0, 0, 0, 0));
    EXPECT_FALSE(host->isInitialized());
}

TEST(Queries, AttributeCountsTheColorOptimisationItDoesNotBuild)
{
    const auto plexa = makeHandle<TalvoPlexa>();
    const auto hostMemory = [&](uint32_t processMode) {
        const PlexaControl5 control{processMode, KB7RAW_BITSTREAM, OUTPUT_REZ_HALF};
        PlexaAttribute attribute{};
        EXPECT_EQ(plexa->getAttribute(&control, &attribute), 0);
        return attribute.host_memory_usage;
    };
    constexpr uint64_t kTables = (8000 + 16384) * 16, kColorEngine = 36'799'488;
    // The difference cancels the memory that both modes share. What remains is 24384 * 16 = 390144
    // bytes of tables plus the colour engine, 37189632 bytes in all.
    EXPECT_EQ(hostMemory(PROCESS_MODE_OPTIMIZED_MATRIX) - hostMemory(PROCESS_MODE_MATRIX), kTables + kColorEngine);
}

TEST(Queries, OlderAttributeNeedsWholeBytesPerPixel)
{
    Adjuster host;
    PlexaAttribute attribute{};
    const auto query = [&](COLOR_FORMAT output) {
        const ColorAdjControl control{.input_resolution = OUTPUT_REZ_HD, .output_resolution = OUTPUT_REZ_HD};
        const PlexaControlColorConv color = plainColor(COLOR_FORMAT_RGB_F32, output);
        return host.outcome(host->getAttribute(&control, &color, &attribute));
    };
    EXPECT_EQ(query(COLOR_FORMAT_BGRA_F32), "0");
    EXPECT_THAT(attribute.bytes_per_pixel, ElementsAre(16, 0, 0));
    // A V210 group of 6 pixels takes 16 bytes, so there is no whole number of bytes per pixel to
    // report. Four 32-bit floats, as above, give 16.
    EXPECT_EQ(query(COLOR_FORMAT_V210),
              "-5 PlexaAttribute not available for this format. Use PlexaAttribute2 instead.");
}

TEST(Queries, TypeAndGroupOfAFrame)
{
    std::vector<uint8_t> frame = readTestData("kb7_zelt_2k.frame");
    Developer host;
    int type = -1, group = -1;
    // 15 bytes are one too few to identify a frame; 16 are enough in the calls below.
    EXPECT_EQ(host.outcome(host->getBitstreamGroup(frame.data(), 15, &group)), "-4 Invalid bitstream group type");
    EXPECT_EQ(host->getBitstreamType(frame.data(), 16, &type), 0);
    EXPECT_EQ(type, 65);

    // With this byte changed the type can no longer be told, and the earlier answer stays in the
    // variable, but the group is still found.
    frame[3] = 'd';
    EXPECT_EQ(host.outcome(host->getBitstreamType(frame.data(), 16, &type)),
              "-30 Bitstream type cannot be identified. Please refer to MXF metadata.");
    EXPECT_EQ(type, 65);
    EXPECT_EQ(host->getBitstreamGroup(frame.data(), 16, &group), 0);
    EXPECT_EQ(group, 61440);
}

TEST(Queries, ThePrefixThatIsAskedForGivesTheSamePicture)
{
    const std::vector<uint8_t> frame = readTestData("kb7_zelt_2k.frame");
    size_t larger = frame.size();
    // The order matters: each prefix must be shorter than the one before, and the first shorter
    // than the whole frame. Another order would fail at the ASSERT_LT.
    for (const OUTPUT_RESOLUTION resolution : {OUTPUT_REZ_1K, OUTPUT_REZ_QUATER, OUTPUT_REZ_QK}) {
        Developer host(developRequest(BITSTREAM_KB7_ZELT, k2KSize, resolution));
        unsigned byType = 0, byGroup = 0;
        ASSERT_EQ(host->getBitstreamSize(frame.data(), resolution, DEBAYER_STANDARD_QUALITY, &byType), 0);
        ASSERT_EQ(host->getBitstreamSize(frame.data(), &k2KSize, resolution, DEBAYER_STANDARD_QUALITY, &byGroup), 0);
        EXPECT_EQ(byType, byGroup);
        ASSERT_LT(byType, larger);
        EXPECT_EQ(host.develop(std::span(frame).first(byType)), host.develop(frame));
        larger = byType;
    }
}

TEST(Queries, BitstreamSizeRefusals)
{
    const std::vector<uint8_t> raw = readTestData("kb7_raw_2k.frame"), zelt = readTestData("kb7_zelt_2k.frame");
    Developer host;
    unsigned size = 0;
    // The type overload learns the format from the frame itself; the group overload is also given
    // the size. Both write into the same variable, which must still be 0 after all refusals.
    const auto byType = [&](const auto& frame, int resolution, DEBAYER_QUALITY quality = DEBAYER_STANDARD_QUALITY) {
        return host.outcome(host->getBitstreamSize(frame.data(), resolution, quality, &size));
    };
    const auto byGroup = [&](const auto& frame, int resolution) {
        return host.outcome(
            host->getBitstreamSize(frame.data(), &k2KSize, resolution, DEBAYER_STANDARD_QUALITY, &size));
    };
    EXPECT_EQ(byType(raw, OUTPUT_REZ_HALF),
              "-6 getBitstreamSize is not available for bitstream type KB7RAW_BITSTREAM_2K");
    EXPECT_EQ(byGroup(raw, OUTPUT_REZ_HALF),
              "-6 getBitstreamSize is not available for bitstream group BITSTREAM_KB7_RAW");
    EXPECT_EQ(byType(zelt, OUTPUT_REZ_QUATER, DEBAYER_HIGH_QUALITY),
              "-5 DEBAYER_HIGH_QUALITY not available for resolution OUTPUT_REZ_QUATER");
    EXPECT_EQ(byGroup(zelt, OUTPUT_REZ_8K),
              "-5 output_resolution OUTPUT_REZ_8K not available for bitstream group BITSTREAM_KB7_ZELT");
    EXPECT_EQ(byType(zelt, 7), "-5 Unknown output_resolution 7");
    EXPECT_EQ(size, 0u);
}

TEST(Queries, FeaturesOfTheRunningConfiguration)
{
    const auto features = [](const DevelopRequest& request) {
        const Developer host(request);
        bool sharpness = false, wl = false;
        EXPECT_EQ(host->isSharpnessSupported(&sharpness), 0);
        EXPECT_EQ(host->isWLmodeSupported(&wl), 0);
        return std::pair(sharpness, wl);
    };
    EXPECT_THAT(features(yt41Request(64, 64)), FieldsAre(true, false));
    EXPECT_THAT(features(developRequest(BITSTREAM_MZ_ZELT, k4KSize, OUTPUT_REZ_EIGHTH)), FieldsAre(false, true));
}

TEST(Queries, OpenCLDeviceSupport)
{
    Developer host;
    bool supported = false;
    EXPECT_EQ(host->isDeviceSupported(testDevice().device, &supported), 0);
    // A refusal leaves `supported` at the true of the call before. Asking about an OpenCL device
    // for Metal is no error, but the answer is false.
    EXPECT_EQ(host->isDeviceSupported(DEVICE_MODE_CPU, testDevice().device, &supported), -5);
    EXPECT_TRUE(supported);
    EXPECT_EQ(host->isDeviceSupported(DEVICE_MODE_METAL, testDevice().device, &supported), 0);
    EXPECT_FALSE(supported);
    EXPECT_EQ(host->isDeviceSupported(nullptr, &supported), -5);

    // The -1 at the front of the text is the library's own code; the -5 at its end is what the
    // failed OpenCL call returned.
    const ClFailure failure("clGetDeviceInfo");
    EXPECT_EQ(host.outcome(host->isDeviceSupported(testDevice().device, &supported)),
              "-1 Failed to clGetDeviceInfo(CL_DEVICE_TYPE): -5");
}

} // namespace
} // namespace talvo_plexa::test
