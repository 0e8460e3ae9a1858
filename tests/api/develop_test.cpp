// From a compressed frame to a picture.

#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

/// The largest departure from one colour.
double distanceFrom(const Picture& picture, const PerPlane<double>& color)
{
    // The flat picture takes over the descriptor, so both pictures have the same planes and sizes.
    // The samples are read as floats, which the picture must therefore hold.
    const Picture flat = Picture(picture.desc()).fill<float>([&](uint32_t p, uint32_t, uint32_t) { return color[p]; });
    return maxDifference<float>(picture, flat);
}

TEST(Develop, DecoderOutputIsTheMosaicOfTheConformanceFrames)
{
    const struct {
        const char* name;
        BITSTREAM_GROUP group;
        ImageSizeInfo size;
        PerPlane<uint32_t> crc;
    } cases[] = {
        {"ka9_raw.frame", BITSTREAM_KA9, kKa9Size, {0xabd982ff, 0x5da76a7b, 0x05faa625}},
        {"kb7_raw_2k.frame", BITSTREAM_KB7_RAW, k2KSize, {0x25a6ee6b, 0x1a8f1919, 0xfd43acbd}},
        {"kb7_zelt_2k.frame", BITSTREAM_KB7_ZELT, k2KSize, {0xd06c2f0d, 0x1b84602d, 0xb6f7493f}},
        {"yt41_v1_544x300.frame", BITSTREAM_YT41, {544, 300, 512, 288}, {0xedaedc49, 0x87ce5d93, 0x71e169e7}},
    };
    // The checksums pin the bytes of each plane, so even a change to a single sample fails the
    // case and names the plane.
    for (const auto& c : cases) {
        const Picture mosaic = Developer(decoderOutputRequest(c.group, c.size)).develop(readTestData(c.name));
        for (uint32_t p = 0; p < kMaxPlanes; ++p)
            EXPECT_EQ(crc32(mosaic.bytes(p)), c.crc[p]) << c.name << ", plane " << p;
    }
}

TEST(Develop, OnlyTheShortDecoderOutputCodeCanAskForTheCodedSize)
{
    // Only the attributes are asked for, and no frame is decoded. Plane 1 has half the clip's
    // rows: 1096 become 548.
    const auto greenPlane = [](uint32_t processMode) {
        DevelopRequest request = decoderOutputRequest(BITSTREAM_WD, {1936, 1096});
        request.control.process_mode = processMode;
        const PlexaAttribute2 attribute = Developer(request).attribute();
        return std::pair(attribute.width[1], attribute.height[1]);
    };
    EXPECT_EQ(greenPlane(0x716D7463), std::pair(1936u, 548u)); // Although bit 19 of it is set.
    EXPECT_EQ(greenPlane(0x00007463), std::pair(1936u, 548u));
    // Bit 19 counts only beside the short code 0x7463. It then adds 16 columns and 4 rows to the
    // plane: 1936 + 16 = 1952 and 548 + 4 = 552.
    EXPECT_EQ(greenPlane(0x00087463), std::pair(1952u, 552u));
}

TEST(Develop, AFlatMosaicGivesTheValueOfItsMethod)
{
    // Standard quality gives the plain normalised code, (2560 - 512) / 5511 = 0.3716204. The
    // high-quality values lie slightly higher, and the two of them are 2.6e-6 apart. The tolerance
    // of 2e-6 is below that gap, so a case that ran the other method's arithmetic would fail.
    const struct {
        BITSTREAM_GROUP group;
        ImageSizeInfo size;
        BITSTREAM_TYPE type;
        OUTPUT_RESOLUTION resolution;
        DEBAYER_QUALITY quality;
        double value;
    } cases[] = {
        {BITSTREAM_KB7_RAW, k2KSize, KB7RAW_BITSTREAM_2K, OUTPUT_REZ_FULL, DEBAYER_STANDARD_QUALITY, 0.3716204},
        {BITSTREAM_KB7_RAW, k2KSize, KB7RAW_BITSTREAM_2K, OUTPUT_REZ_1K, DEBAYER_STANDARD_QUALITY, 0.3716204},
        {BITSTREAM_KB7_RAW, k2KSize, KB7RAW_BITSTREAM_2K, OUTPUT_REZ_FULL, DEBAYER_HIGH_QUALITY, 0.3716480},
        {BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_HALF, DEBAYER_HIGH_QUALITY, 0.3716454},
    };
    for (const auto& c : cases) {
        DevelopRequest request = developRequest(c.group, c.size, c.resolution);
        request.control.debayer_quality = c.quality;
        const Picture picture = Developer(request).develop(encodeFlat({c.type}, 2560, 2560, 2560).bytes);
        EXPECT_LE(distanceFrom(picture, {c.value, c.value, c.value}), 2e-6) << c.type << " at " << c.resolution;
    }
}

TEST(Develop, ColorOptimisationPassesGreyThroughItsCurveAndCube)
{
    DevelopRequest request = developRequest(BITSTREAM_KB7_RAW, k2KSize, OUTPUT_REZ_EIGHTH);
    request.control.process_mode = PROCESS_MODE_OPTIMIZED_NATIVE;
    const Picture picture = Developer(request).develop(encodeFlat({KB7RAW_BITSTREAM_2K}, 8640, 8640, 8640).bytes);
    // This is 8127 / 5511, about 1.4747, so the value must also pass 1.0 without being clipped.
    // One code is about 1.8e-4, nine times the tolerance, so normalising 8640 itself would fail.
    const double grey = (8639 - 512) / 5511.0; // The cube's entry for the grid point at 8640.
    EXPECT_LE(distanceFrom(picture, {grey, grey, grey}), 2e-5);
}

TEST(Develop, TheActivePictureIsCutFromTheMiddleOfTheFrame)
{
    FrameFormat format = yt41(96, 160, 2);
    // The encoder's planes are wanted at half size too, to serve as the expected picture without
    // any demosaicing.
    format.planesLevel = 1;
    const EncodedFrame frame = encodeNoisy(format);
    DevelopRequest request = developRequest(BITSTREAM_YT41, {96, 160, 80, 136}, OUTPUT_REZ_HALF);
    request.control.output_format = OUTPUT_FORMAT_RGB_U16_PLANAR;
    const Picture expected =
        Picture(VideoFormat::RgbU16, 40, 68).fill<uint16_t>([&](uint32_t p, uint32_t x, uint32_t y) {
            // The margins are (96 - 80) / 2 = 8 columns and (160 - 136) / 2 = 12 rows at full
            // size, hence 4 and 6 at half size. The comparison is exact, so an offset wrong by one
            // sample fails.
            return frame.planes.row<uint16_t>(p, y + 6)[x + 4];
        });
    EXPECT_EQ(Developer(request).develop(frame.bytes), expected);
}

/// Its header adds half of red's excess over green to red.
FrameFormat withHeaderMatrix(FrameFormat format)
{
    format.matrixTerms = {512};
    return format;
}

TEST(Develop, EachFrameBringsItsOwnMatrix)
{
    const FrameFormat format = yt41(64, 32, 2);
    // One host takes both frames, the plain one first, so the second matrix can only come from its
    // own frame and not from initialisation.
    Developer host(yt41Request(64, 32, OUTPUT_REZ_HALF));
    const auto normalized = [](double code) { return (code - 512) / 5511; };
    const Picture plain = host.develop(encodeFlat(format, 3000, 2000, 1000).bytes);
    const Picture corrected = host.develop(encodeFlat(withHeaderMatrix(format), 3000, 2000, 1000).bytes);
    EXPECT_LE(distanceFrom(plain, {normalized(3000), normalized(2000), normalized(1000)}), 1e-3);
    // Red becomes 3000 + (3000 - 2000) / 2 = 3500, while green and blue stay as they were. The
    // tolerance of 1e-3 is about 5.5 codes, far less than the shift of 500.
    EXPECT_LE(distanceFrom(corrected, {normalized(3500), normalized(2000), normalized(1000)}), 1e-3);
}

TEST(Develop, APictureDependsOnNeitherTheFrameBeforeNorTheThreads)
{
    const FrameFormat format = yt41(400, 212);
    // The two frames differ in content and in matrix, so anything left over from `b` would show
    // when `a` is developed again.
    const std::vector<uint8_t> a = encodeNoisy(format).bytes, b = encodePatchwork(withHeaderMatrix(format)).bytes;
    for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
        DevelopRequest request = developRequest(BITSTREAM_YT41, {400, 212, 368, 180}, OUTPUT_REZ_FREE);
        request.control.debayer_quality = quality;
        request.resizer = {.output_width = 333, .output_height = 130};
        std::optional<Picture> expected;
        for (const uint32_t threads : {1, 3, 8}) {
            request.control.number_of_threads = threads;
            Developer host(request);
            ASSERT_EQ(host->setSharpness(100), 0);
            const Picture first = host.develop(a);
            // Guards the check that follows: if both frames gave the same picture, repeating the
            // first would prove nothing.
            EXPECT_NE(host.develop(b), first);
            EXPECT_EQ(host.develop(a), first);
            // With one thread there is no earlier picture, and `first` is compared with itself.
            // The runs with 3 and 8 threads are then held to the picture before them, and
            // `expected` starts empty again for the next quality.
            EXPECT_EQ(first, expected.value_or(first)) << threads << " threads, quality " << quality;
            expected = first;
        }
    }
}

TEST(Develop, AHeaderMatrixThatOpenCLRefusedFailsTheFrameAndIsTriedAgain)
{
    const Picture frame(encodeNoisy(withHeaderMatrix(yt41(64, 32))).bytes);
    std::vector<float> gains(65536, 1.0f);
    DevelopRequest request = yt41Request(64, 32, OUTPUT_REZ_HALF).onDevice();
    request.color = cameraColor(COLOR_FORMAT_RGB_F32);
    request.color->hdr_luty_enable = true;
    // The request holds a bare pointer into `gains`, so the vector has to outlive its use, here
    // until the last line of the test.
    request.color->hdr_luty_table = gains.data();
    request.color->hdr_luty_in_max = 1;

    Developer host(request);
    Picture output = host.blankOutput();
    {
        // The host was initialised before this scope, so only the run meets the failure, and the
        // end of the scope lifts it.
        const ClFailure failure("");
        EXPECT_NE(host.run(frame, output), 0);
        EXPECT_TRUE(host.error().starts_with("ColorConv: ")) << host.error();
    }
    // The same host gets the same frame again. If it had marked the refused matrix as already set,
    // it would skip it now and differ from a fresh host.
    EXPECT_EQ(host.adjust(frame), Developer(request).adjust(frame));
}

} // namespace
} // namespace talvo_plexa::test
