// Changes between frames: each gives the picture of a new instance with that setting, and a refused one changes
// nothing.

#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/support/cl_layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

/// Noisy, and with a matrix in its header that every rebuilt colour block must keep.
std::vector<uint8_t> smallFrame()
{
    return readTestData("yt41_v1_544x300.frame");
}

/// Has all of "ColorConv", "PixelEffect" and "FormatConv".
DevelopRequest framedRequest()
{
    DevelopRequest request = yt41Request(544, 300);
    request.control.process_mode = PROCESS_MODE_MATRIX;
    request.resizer = {
        .marker_aspect_width = 1, .marker_aspect_height = 1, .marker_thickness = 2, .marker_intensity = 1};
    request.color = cameraColor(COLOR_FORMAT_RGB_U16);
    return request;
}

/// `change` edits a copy of the request, and calls the setter that should have the same effect.
using Change = int (*)(Developer& host, DevelopRequest& r);

// Applies the changes one after another to one running instance. The request gathers the same
// edits, so after each step a new instance made from it must give the same picture. The picture
// must also differ from the one before, or a setter that does nothing would pass.
void expectEffectOfANewInstance(DevelopRequest request, std::span<const uint8_t> frame,
                                std::initializer_list<Change> changes)
{
    Developer host(request);
    Picture before = host.develop(frame);
    for (const Change& change : changes) {
        SCOPED_TRACE(testing::Message() << "change " << &change - changes.begin());
        ASSERT_EQ(host.outcome(change(host, request)), "0");
        Picture after = host.develop(frame);
        EXPECT_NE(after, before);
        EXPECT_EQ(after, Developer(request).develop(frame));
        before = std::move(after);
    }
}

// The edits add up, so a later change sees the earlier ones. Most lambdas pass the value of an
// assignment to the setter, so that the request and the instance cannot drift apart. An entry must
// alter the picture that the one before it left.
const std::initializer_list<Change> kFramedChanges = {
    [](auto& host, auto& r) { return host->setKelvin(r.control.kelvin = 2800); },
    [](auto& host, auto& r) { return host->setOutputOrigin(ORIGIN{r.control.output_origin = ORIGIN_BOTTOM_RIGHT}); },
    [](auto& host, auto& r) {
        // The temperature is still the 2800 of the first change, so the new picture comes from the
        // mode alone.
        return host->setKelvin(2800, WHITE_BALANCE_MODE{r.control.white_balance_mode = WB_MODE_AUTO});
    },
    [](auto& host, auto& r) {
        return host->setMarkerSetting(r.resizer->marker_intensity = 0.25f, r.resizer->blanking_level = 0.5f);
    },
    [](auto& host, auto& r) {
        // setParameter() takes the whole colour control, so the edits go into the request's block
        // first and its address is passed.
        r.color->out_white = 4095;
        r.color->wb_gain_enable = true;
        r.color->wb_gain_r = r.color->wb_gain_g = 0.5f;
        return host->setParameter(&*r.color);
    },
    [](auto& host, auto& r) { return host->setProcessMode(r.control.process_mode = PROCESS_MODE_NATIVE); },
};

TEST(Setters, ActAsANewInstanceWould)
{
    expectEffectOfANewInstance(framedRequest(), smallFrame(), kFramedChanges);
}

TEST(Setters, ActAsANewInstanceWouldOnOpenCL)
{
    DevelopRequest request = framedRequest().onDevice();
    // Two instances on the device are compared with each other, so the pictures must be equal,
    // with no tolerance as between device and CPU. The half-size decode covers what the full one
    // above does not.
    request.control.output_resolution = OUTPUT_REZ_HALF;
    expectEffectOfANewInstance(request, smallFrame(), kFramedChanges);
}

TEST(Setters, ProcessModeSwitchesTheColorOptimisationAndThePresets)
{
    expectEffectOfANewInstance(developRequest(BITSTREAM_KB7_ZELT, k2KSize, OUTPUT_REZ_EIGHTH),
                               readTestData("kb7_zelt_2k.frame"),
                               {[](auto& host, auto& r) { return host->setProcessMode(r.control.process_mode = 254); },
                                [](auto& host, auto& r) { return host->setProcessMode(r.control.process_mode = 0); },
                                [](auto& host, auto& r) { return host->setKelvin(r.control.kelvin = 3200); }});
}

TEST(Setters, WhiteBalanceScalesRedAndBlueAboveBlack)
{
    const std::vector<uint8_t> frame = smallFrame();
    // Delivers the decoder's 16-bit codes, with no debayer or colour stage after the gains to hide
    // their effect.
    Developer host(decoderOutputRequest(BITSTREAM_YT41, {544, 300, 544, 300}));
    const Picture plain = host.develop(frame);
    // The expected picture: the distance from the black at 512 is multiplied and rounded. With a
    // gain of 0.5 the code 1512 becomes 1012. With a gain of 2 the code 100 would fall to -312 and
    // is held at 0.
    const auto scaled = [&](double red, double green, double blue) {
        const double gains[] = {red, green, blue};
        return Picture(plain).fill<uint16_t>([&](uint32_t p, uint32_t x, uint32_t y) {
            return std::max(0.0, std::round(512 + (plain.row<uint16_t>(p, y)[x] - 512) * gains[p]));
        });
    };

    // From 3200 K, where all gains are 1, to the table's 5500 K point with this family's corrections.
    ASSERT_EQ(host->setWhiteBalance(3200, 5500, 0, 0, WB_MODE_PRESET, 0, 1), 0);
    // The table's entries are fixed-point numbers with 20 fractional bits. Red: 651098 / 1048576
    // is about 0.6209; its distance from 1, -0.3791, is divided by 1.133789 and added to 1, which
    // gives 0.6657, and the gain is the inverse, about 1.502. Blue comes out at about 0.607 in the
    // same way.
    const double red = 1 / ((651098 / 1048576.0 - 1) / 1.133789 + 1),
                 blue = 1 / ((1839873 / 1048576.0 - 1) / 1.164673 + 1);
    EXPECT_LE(maxDifference<uint16_t>(host.develop(frame), scaled(red, 1, blue)), 1);

    // Replaces the white balance set before and does not multiply it: the expected picture is
    // scaled from the plain one.
    ASSERT_EQ(host->setWhiteBalanceGain(true, 0.5f, 2, 1.25f), 0);
    EXPECT_LE(maxDifference<uint16_t>(host.develop(frame), scaled(0.5, 2, 1.25)), 1);

    // A temperature set now drops the explicit gains, and the picture is the plain one again.
    ASSERT_EQ(host->setKelvin(4000), 0);
    EXPECT_EQ(host.develop(frame), plain);
}

TEST(Setters, SharpnessComesAndGoes)
{
    const std::vector<uint8_t> frame = smallFrame();
    Developer host(yt41Request(544, 300));
    const Picture plain = host.develop(frame);
    // Both ends of the accepted range. The running instance goes from 500 to -300 while each fresh
    // one gets a single value, so a setting that piled up on the last would show.
    for (const int sharpness : {500, -300}) {
        Developer fresh(yt41Request(544, 300));
        ASSERT_EQ(fresh->setSharpness(sharpness), 0);
        ASSERT_EQ(host->setSharpness(sharpness), 0);
        const Picture changed = host.develop(frame);
        EXPECT_NE(changed, plain);
        EXPECT_EQ(changed, fresh.develop(frame));
    }
    ASSERT_EQ(host->setSharpness(0), 0);
    EXPECT_EQ(host.develop(frame), plain);
}

TEST(Setters, RefusedValuesChangeNothing)
{
    const std::vector<uint8_t> frame = smallFrame();
    Developer host(framedRequest());
    const Picture expected = host.develop(frame);
    const PlexaControlColorConv otherFormat = cameraColor(COLOR_FORMAT_RGB_F16);
    PlexaControlColorConv noRange = cameraColor(COLOR_FORMAT_RGB_U16);
    // Equal to the black level, which leaves an empty range; white must be greater.
    noRange.in_white = 512;

    // None of the refused calls is followed by a develop() of its own. One comparison at the end
    // covers them all, so a refusal that stored part of its value would show there.
    EXPECT_EQ(host.outcome(host->setKelvin(3000, WB_MODE_UNDEFINED)),
              "-5 WB_MODE_UNDEFINED not available for YT41_ZELT_BITSTREAM");
    EXPECT_EQ(host.outcome(host->setWhiteBalance(1, 2, 3, 4, WB_MODE_PRESET, 0, NAN)),
              "-5 WL mode parameter is not acceptable");
    EXPECT_EQ(host.outcome(host->setSharpness(501)),
              "-5 Sharpness value more than 500 or less than -300 is not supported");
    EXPECT_EQ(host.outcome(host->setProcessMode(2)), "-5 process_mode 2 not available");
    EXPECT_EQ(host.outcome(host->setProcessMode(0)), "-5 Nativa not available for YT41_ZELT_BITSTREAM");
    EXPECT_EQ(host.outcome(host->setProcessMode(0x7463)), "-6 Cannot switch decoder output mode");
    EXPECT_EQ(host.outcome(host->setMarkerSetting(-1, 0)), "-5 PixelEffect: Invalid marker parameters");
    EXPECT_EQ(host.outcome(host->setParameter(nullptr)), "-5 Invalid color adjustment parameter");
    EXPECT_EQ(host.outcome(host->setParameter(&otherFormat)), "-5 Cannot change output_format parameter");
    EXPECT_EQ(host.outcome(host->setParameter(&noRange)), "-5 input white 512 must be greater than input black 512");

    // There and back again rebuilds the colour block from what the instance has stored.
    ASSERT_EQ(host->setOutputOrigin(ORIGIN_TOP_RIGHT), 0);
    ASSERT_EQ(host->setOutputOrigin(ORIGIN_TOP_LEFT), 0);
    EXPECT_EQ(host.develop(frame), expected);
}

TEST(Setters, AChangeThatOpenCLFailsToTakeLeavesTheOldSettingInForce)
{
    // The control holds only a pointer to the table, so the vector is declared first and outlives
    // the instance that uses it.
    std::vector<float> table(65536, 0.5f);
    AdjustRequest request = adjustRequest(32, 16, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16).onDevice();
    request.color->input_luty_enable = true;
    request.color->input_luty_table = table.data();
    request.color->input_luty_in_max = 1;
    const Picture input = Picture(VideoFormat::RgbU16, 32, 16).fillWithNoise<uint16_t>(0, 65535);
    Adjuster host(request);
    const Picture before = host.adjust(input);
    {
        // The failure ends with the block, so the frame after it runs on a working device and
        // shows which setting is in force.
        const ClFailure failure("clEnqueueWriteBuffer");
        EXPECT_EQ(host->setOutputOrigin(ORIGIN_BOTTOM_LEFT), RESULT_OPENCL_ERROR);
    }
    EXPECT_EQ(host.adjust(input), before);
}

TEST(Setters, AWhiteBalanceThatOpenCLFailsToTakeKeepsTheOldGains)
{
    const std::vector<uint8_t> frame = smallFrame();
    Developer host(framedRequest().onDevice());
    const Picture before = host.develop(frame);
    const auto warmer = [&] { return host->setWhiteBalance(3200, 5500, 0, 0, WB_MODE_PRESET, 0, 1); };
    {
        const ClFailure failure("");
        EXPECT_EQ(warmer(), RESULT_OPENCL_ERROR);
        // Makes sure that an OpenCL call did fail, and that the error did not come from elsewhere.
        EXPECT_NE(failure.failedCall(), "");
    }
    EXPECT_EQ(host.develop(frame), before);

    // The instance still holds the old setting, so asking for it again changes nothing, and the new one then takes.
    ASSERT_EQ(host->setKelvin(5500), 0);
    EXPECT_EQ(host.develop(frame), before);
    ASSERT_EQ(warmer(), 0);
    EXPECT_NE(host.develop(frame), before);
}

TEST(Setters, WorkAfterAFailedFrame)
{
    const std::vector<uint8_t> frame = smallFrame();
    // Cuts the frame to its first 48 bytes, so that run() fails on it after the first sharpness
    // has been set.
    const Picture headerOnly = Picture(std::span(frame.data(), 48));
    Developer host(framedRequest()), fresh(framedRequest());
    Picture output = host.blankOutput();
    ASSERT_EQ(host->setSharpness(100), 0);
    ASSERT_EQ(host.run(headerOnly, output), RESULT_INVALID_BITSTREAM);

    // The same two settings go to the instance that failed and to one that has not seen a frame.
    // Equal pictures then show that neither the failed frame nor the sharpness of 100 left
    // anything behind.
    for (const Developer* each : {&host, &fresh}) {
        EXPECT_EQ(each->outcome((*each)->setSharpness(200)), "0");
        EXPECT_EQ(each->outcome((*each)->setMarkerSetting(0.25f, 0.5f)), "0");
    }
    EXPECT_EQ(host.develop(frame), fresh.develop(frame));
}

TEST(Setters, TenBitChromaCannotGrowToSixteen)
{
    AdjustRequest request = adjustRequest(32, 16, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_YUV422_U16);
    const PlexaControlColorConv sixteenBits = *request.color;
    Adjuster wide(request);
    request.color->out_white = 940;
    Adjuster narrow(request);

    // The bound comes from the levels at initialize(): an instance that started at 940 may not go
    // above 1023, while one that started wide may go down to 940 and back up.
    EXPECT_EQ(narrow.outcome(narrow->setParameter(&sixteenBits)),
              "-5 Cannot change out_white parameter to more than 1023");
    EXPECT_EQ(wide->setParameter(&*request.color), 0);
    EXPECT_EQ(wide->setParameter(&sixteenBits), 0);
}

TEST(Setters, TenBitInputKeepsTenBitLevels)
{
    AdjustRequest request = adjustRequest(32, 16, COLOR_FORMAT_AYUV_U16, COLOR_FORMAT_RGB_U16);
    Adjuster host(request);
    // 1024 is one more than ten bits can hold; 1023 is accepted below.
    request.color->in_white = 1024;
    EXPECT_EQ(host.outcome(host->setParameter(&*request.color)),
              "-5 Invalid input black 0, input white 1024 for 10-bit input");
    request.color->in_white = 1023;
    EXPECT_EQ(host->setParameter(&*request.color), 0);
}

/// A level that the colour stage's 16 bits cannot hold is refused as given, as is a development's white below black
/// at a full decode, where the colour stage reads no codes; the old chain stays in force. Narrowed, each of these
/// would be another chain, which the instance would take.
TEST(Setters, RefusedLevelsLeaveTheOldChain)
{
    const Picture noise = Picture(VideoFormat::RgbU16, 96, 8).fillWithNoise<uint16_t>(0, 65535);
    const Picture flat =
        Picture(VideoFormat::RgbU16, 96, 8).fill<uint16_t>([](uint32_t, uint32_t, uint32_t) { return 700; });
    const EncodedFrame frame = encodeNoisy(yt41(64, 32), 3);
    DevelopRequest developing = yt41Request(64, 32);
    developing.color = cameraColor(COLOR_FORMAT_RGB_U16);
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "OpenCL" : "CPU");
        const AdjustRequest request = adjustRequest(96, 8, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16);
        Adjuster adjuster(onDevice ? request.onDevice() : request);
        Developer developer(onDevice ? developing.onDevice() : developing);
        const ClSpy spy;
        const Picture before[] = {adjuster.adjust(noise), adjuster.adjust(flat), developer.develop(frame.bytes)};

        PlexaControlColorConv input = *request.color, output = *request.color, camera = *developing.color;
        // Cut to 16 bits, 66559 would be 1023, 66476 would be 940 and 67536 would be 2000: each a
        // plausible level above its black, so the refusal has to look at the number as given.
        input.in_black = 64, input.in_white = 66559;
        output.out_black = 64, output.out_white = 66476;
        camera.in_white = 67536;
        EXPECT_EQ(adjuster.outcome(adjuster->setParameter(&input)),
                  "-5 ColorConv: Invalid input white 66559 for input format");
        EXPECT_EQ(adjuster.outcome(adjuster->setParameter(&output)),
                  "-5 ColorConv: Invalid output white 66476 for output format");
        EXPECT_EQ(developer.outcome(developer->setParameter(&camera)), "-5 Invalid input white 67536 for input format");
        camera.in_black = 4608, camera.in_white = 512;
        EXPECT_EQ(developer.outcome(developer->setParameter(&camera)),
                  "-5 input white 512 must be greater than input black 4608");
        EXPECT_EQ(adjuster.adjust(noise), before[0]);
        EXPECT_EQ(adjuster.adjust(flat), before[1]);
        EXPECT_EQ(developer.develop(frame.bytes), before[2]);
        // Kernels must have run for the device and none for the CPU, so neither pass silently
        // tested the other.
        EXPECT_EQ(spy.launches() != 0, onDevice);
    }
}

/// The decoder's gains apply around the black of the first stage that reads its codes. A demosaic, or a resize that
/// rescales, keeps the levels of initialize(), so a colour control that moves them changes nothing there. At a reduced
/// decode that nothing rescales, the colour conversion reads the codes itself, with the levels in force, and the gains
/// follow its black. Either way the order of the setters makes no difference.
TEST(Setters, GainsKeepTheBlackOfTheFirstStageThatReadsTheCodes)
{
    const auto yt41At = [](OUTPUT_RESOLUTION resolution, std::optional<PlexaControlResizer> resizer = {}) {
        DevelopRequest request = yt41Request(288, 176, resolution);
        request.resizer = resizer;
        return request;
    };
    const auto fixedRatio = [](OUTPUT_RESOLUTION resolution) {
        DevelopRequest request = developRequest(BITSTREAM_KB7_RAW, k4KSize, resolution);
        request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
        return request;
    };
    const auto resized = [](uint32_t width, uint32_t height) {
        return PlexaControlResizer{.output_width = width, .output_height = height};
    };
    const struct {
        DevelopRequest request;
        bool colorReadsCodes; ///< Else a demosaic or a resize reads them first.
    } cases[] = {
        {yt41At(OUTPUT_REZ_FULL), false},
        {yt41At(OUTPUT_REZ_FREE, resized(200, 120)), false},
        {yt41At(OUTPUT_REZ_HALF), true},
        {yt41At(OUTPUT_REZ_FREE, resized(144, 88)), true}, // Half a decode, and nothing left to resize.
        {yt41At(OUTPUT_REZ_FREE, resized(100, 60)), false},
        {yt41At(OUTPUT_REZ_HALF, PlexaControlResizer{.crop_aspect_width = 2, .crop_aspect_height = 1}), true},
        {yt41At(OUTPUT_REZ_HALF,
                PlexaControlResizer{.marker_aspect_width = 1, .marker_aspect_height = 1, .marker_thickness = 2}),
         true},
        {yt41At(OUTPUT_REZ_QUATER), true},
        {yt41At(OUTPUT_REZ_FREE, resized(60, 40)), false},
        {yt41At(OUTPUT_REZ_EIGHTH), true},
        {yt41At(OUTPUT_REZ_SIXTEENTH), true},
        {fixedRatio(OUTPUT_REZ_HD), true}, // A crop of half a decode.
        {fixedRatio(OUTPUT_REZ_HD_ENTIRE), false},
    };
    const std::vector<uint8_t> yt41Frames[] = {readTestData("yt41_v2_288x176.frame"),
                                               encodeNoisy(yt41(288, 176), 3).bytes,
                                               encodeFlat(yt41(288, 176), 1100, 1500, 2000).bytes};
    const std::vector<uint8_t> kb7Frames[] = {encodePatchwork({KB7RAW_BITSTREAM}, 3).bytes,
                                              encodeFlat({KB7RAW_BITSTREAM}, 1100, 1500, 2000).bytes};
    // Two ways to set gains, one direct and one by colour temperature; both must follow the same
    // black.
    int (*const setters[])(Developer&) = {
        [](Developer& host) { return host->setWhiteBalanceGain(true, 2.0f, 1.0f, 2.0f); },
        [](Developer& host) { return host->setWhiteBalance(3200, 5600, 0, 0, WB_MODE_PRESET, 0, 1.0f); },
    };
    for (const auto& c : cases) {
        DevelopRequest request = c.request;
        request.color = cameraColor(COLOR_FORMAT_RGB_F32);
        // The same request with the black moved to 1024. Two of the instances below get it through
        // setParameter(), and `fresh`, where it applies, from the start.
        DevelopRequest moved = request;
        moved.color->in_black = 1024;
        // The two arrays differ in length and so in type; naming the span on one branch gives both
        // branches a common type.
        const std::span<const std::vector<uint8_t>> frames = request.control.bitstream_group == BITSTREAM_YT41
                                                                 ? std::span<const std::vector<uint8_t>>(yt41Frames)
                                                                 : kb7Frames;
        for (const bool onDevice : {false, true}) {
            for (const auto& setGains : setters) {
                SCOPED_TRACE(testing::Message()
                             << "case " << &c - cases << ", device " << onDevice << ", setter " << &setGains - setters);
                const auto placed = [&](const DevelopRequest& r) { return onDevice ? r.onDevice() : r; };
                const ClSpy spy;
                // `gainsFirst` and `levelsFirst` make the same two calls in opposite orders.
                // `fresh` starts with the moved levels where the colour conversion reads the
                // codes, and with the old ones elsewhere, since there the move must have no
                // effect. Exact equality with it covers both rules.
                Developer gainsFirst(placed(request)), levelsFirst(placed(request));
                Developer fresh(placed(c.colorReadsCodes ? moved : request));
                ASSERT_EQ(setGains(gainsFirst), RESULT_OK);
                ASSERT_EQ(gainsFirst->setParameter(&*moved.color), RESULT_OK);
                ASSERT_EQ(levelsFirst->setParameter(&*moved.color), RESULT_OK);
                ASSERT_EQ(setGains(levelsFirst), RESULT_OK);
                ASSERT_EQ(setGains(fresh), RESULT_OK);
                for (const std::vector<uint8_t>& frame : frames) {
                    SCOPED_TRACE(testing::Message() << "frame " << &frame - frames.data());
                    const Picture expected = fresh.develop(frame);
                    EXPECT_EQ(maxDifference<float>(gainsFirst.develop(frame), expected), 0.0);
                    EXPECT_EQ(maxDifference<float>(levelsFirst.develop(frame), expected), 0.0);
                }
                // A colour control that the colour stage refuses leaves the gains' black where it was.
                PlexaControlColorConv refused = *moved.color;
                // The cube of size 1 is what gets the control refused, not the black of 2048. An
                // instance that moved the gains' black before asking the colour stage would differ
                // from `fresh` below.
                refused.in_black = 2048, refused.ict_lut3d_enable = true, refused.ict_lut3d_size = 1;
                EXPECT_EQ(levelsFirst.outcome(levelsFirst->setParameter(&refused)),
                          "-5 ColorConv: Invalid lut3d cube size 1");
                EXPECT_EQ(maxDifference<float>(levelsFirst.develop(frames[0]), fresh.develop(frames[0])), 0.0);
                // Three instances develop each frame, so the device runs the colour kernel at
                // least 9 times for the YT41 frames and 6 times for the KB7 ones. The check after
                // the refusal adds more.
                if (onDevice)
                    EXPECT_GE(spy.launches("kernel_color_conv"), 3 * frames.size());
                else
                    EXPECT_EQ(spy.launches(), 0u);
            }
        }
    }
}

TEST(Setters, NeedTheirStage)
{
    // Hands out the decoder's output as it is, so the stages that these setters act on are not
    // there. Each call is refused with a code and text of its own, even a sharpness of 0.
    Developer host(decoderOutputRequest(BITSTREAM_YT41, {64, 64, 64, 64}));
    const PlexaControlColorConv color{};
    EXPECT_EQ(host.outcome(host->setSharpness(0)),
              "-30 Sharpness not supported for specified initialization parameters");
    EXPECT_EQ(host.outcome(host->setProcessMode(1)), "-6 Cannot switch decoder output mode");
    EXPECT_EQ(host.outcome(host->setOutputOrigin(ORIGIN_TOP_LEFT)), "-99 Internal error at setOutputOrigin");
    EXPECT_EQ(host.outcome(host->setMarkerSetting(1, 1)), "-99 Marker is not enabled");
    EXPECT_EQ(host.outcome(host->setParameter(&color)), "-6 Color adjustment not enabled");
}

TEST(Setters, AColorChainRefusedByTheLastModuleIsTakenBackFromTheEarlierOnes)
{
    AdjustRequest request = adjustRequest(32, 16, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGBA_U8);
    request.resizer->output_width = 48;
    const Picture input = Picture(VideoFormat::RgbU16, 32, 16).fillWithNoise<uint16_t>(0, 65535);
    Adjuster host(request);
    const Picture before = host.adjust(input);

    std::vector<float> table(65536, 0.5f);
    // A reference into the request, so each edit below also reaches the new instance that is built
    // from it for comparison.
    PlexaControlColorConv& color = *request.color;
    color.log2lin_lut1d_enable = color.hdr_luty_enable = true;
    color.log2lin_lut1d_table_r = color.hdr_luty_table = table.data();
    color.log2lin_lut1d_in_max = color.hdr_luty_in_max = 1;
    // One more than 8 bits can hold. The format conversion, which comes last, refuses it after the
    // earlier modules were offered the two new tables, so the equal picture below shows that they
    // gave them up again.
    color.out_white = 256;
    EXPECT_EQ(host.outcome(host->setParameter(&color)), "-5 FormatConv: Invalid output white 256 for output format");
    EXPECT_EQ(host.adjust(input), before);

    color.out_white = 200;
    ASSERT_EQ(host->setParameter(&color), 0);
    const Picture after = host.adjust(input);
    // The first of four channels of pixel 24 in row 8, halfway across the 48 pixels and so away
    // from the left and right edges of the resized picture.
    EXPECT_EQ(after.row<uint8_t>(0, 8)[4 * 24], 50);
    EXPECT_EQ(after, Adjuster(request).adjust(input));

    // The input format is fixed by initialize(), and a running instance does not take another,
    // even one that the library supports.
    color.input_format = COLOR_FORMAT_RGB_F32;
    EXPECT_EQ(host.outcome(host->setParameter(&color)), "-5 Cannot change input_format parameter");
}

} // namespace
} // namespace talvo_plexa::test
