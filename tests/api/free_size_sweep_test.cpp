// Awkward sizes and geometries through the public interface, into buffers of exactly the right size.
#include "control/scaling.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/resize/keys_model.h"

#include <gtest/gtest.h>

#include <random>

namespace talvo_plexa::test {
namespace {

/// Repeatable choices, the same with every standard library.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}

    template <class T>
    T pick(std::initializer_list<T> values)
    {
        // Takes the remainder of the engine's own output, whose sequence the standard fixes,
        // because the standard distributions may differ between libraries. Each pick uses up one
        // number, so a pick added or removed changes the draws after it. A value listed twice
        // comes up twice as often.
        return values.begin()[engine_() % values.size()];
    }

    uint32_t side() { return pick({1u, 2u, 3u, 4u, 5u, 7u, 13u, 16u, 31u, 48u, 64u, 67u, 128u, 257u}); }

    Size size()
    {
        // The two declarators are evaluated in order, so the width is drawn first. As two
        // arguments of one call they could be drawn in either order.
        const uint32_t width = side(), height = side();
        return pick<Size>({{width, height}, {width, height}, {width % 9 + 1, 520}, {307, height % 9 + 1}});
    }

    /// Never one that is refused for covering no whole pixel.
    PlexaControlResizer resizer(Size input)
    {
        // Draws again until the placement covers a pixel. The numbers that a rejected draw took
        // are gone, so the later draws depend on setupResizeGeometry too.
        for (;;) {
            const PlexaControlResizer resizer = anyResizer(input);
            const IntRect placement = setupResizeGeometry(input, OUTPUT_REZ_FREE, resizer).placement;
            if (placement.width > 0 && placement.height > 0)
                return resizer;
        }
    }

private:
    PlexaControlResizer anyResizer(Size input)
    {
        const Size other = size();
        const Size output = pick<Size>({other, other, other, {input.width, other.height}, {other.width, input.height}});
        const Size crop = pick<Size>({{}, {}, {}, {16, 9}, {1, 1}, output, output, {1, 300}, {300, 1}});
        const Size marker = pick<Size>({{}, {}, {4, 3}, {1, 5}});
        // The elements of a braced list are evaluated from left to right, which keeps the order of
        // these two picks fixed. The largest thickness reaches past any output.
        return {input.width, input.height, output.width, output.height, pick({0u, 0u, 0u, 1u, 2u, 4u, 6u}),
                crop.width,  crop.height,  marker.width, marker.height, pick({0u, 1u, 3u, UINT32_MAX}),
                0.75f,       0.5f};
    }

    std::mt19937 engine_;
};

std::string describe(const PlexaControlResizer& r)
{
    return (testing::Message() << r.input_width << " x " << r.input_height << " to " << r.output_width << " x "
                               << r.output_height << ", de-squeeze " << r.desqueeze_index << ", crop "
                               << r.crop_aspect_width << ":" << r.crop_aspect_height << ", marker "
                               << r.marker_aspect_width << ":" << r.marker_aspect_height << " of "
                               << r.marker_thickness)
        .GetString();
}

// The largest power of two that divides the frame and is no more than the reduction. 2160 rows to
// 34 reduce 63.5 times, but the box stops at 16, as 32 does not divide 2160. The tolerance still
// accepts a ratio that rounding left just short of a power.
uint32_t boxFactor(float from, float to, uint32_t frameSize)
{
    uint32_t factor = 1;
    while (frameSize % (2 * factor) == 0 && from / to + kPixelTolerance >= 2.0f * factor)
        factor *= 2;
    return factor;
}

Picture modelResize(const Picture& input, const ScalingBlock& scaling)
{
    const auto [from, to] = computeResizeRects(wholeRect({input.width(), input.height()}), scaling);
    // The box means come first and the Keys filter does the rest. It reads the reduced picture, so
    // the source rectangle is divided by the same factors: 512 x 2160 to 8 x 34 takes boxes of 64
    // x 16, and the filter sees 8 x 135.
    const uint32_t sx = boxFactor(from.width, to.width, input.width());
    const uint32_t sy = boxFactor(from.height, to.height, input.height());
    return resizeWithKeys(blockMeans(input, sx, sy), {from.x / sx, from.y / sy, from.width / sx, from.height / sy},
                          scaling.output.width, scaling.output.height, to);
}

Picture modelFinish(const Picture& resized, const ScalingBlock& scaling, bool flipped)
{
    // In 64 bits, since grown can be UINT32_MAX, which does not fit a signed 32-bit coordinate.
    const auto contains = [](const IntRect& rect, int64_t x, int64_t y, int64_t grown) {
        return x >= rect.x - grown && x < rect.x + rect.width + grown && y >= rect.y - grown &&
               y < rect.y + rect.height + grown;
    };
    Picture output = resized;
    // Only the samples are turned by 180 degrees; the marker is tested at the output's own x and y
    // and stays in place.
    output.fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        const float value = flipped ? resized.row<float>(p, resized.height() - 1 - y)[resized.width() - 1 - x]
                                    : resized.row<float>(p, y)[x];
        if (!scaling.hasMarker() || contains(scaling.markerRect, x, y, 0))
            return value;
        if (scaling.markerThickness != 0 && contains(scaling.markerRect, x, y, scaling.markerThickness))
            return scaling.markerIntensity;
        // Outside the marker the picture is clipped at 1 before it is darkened: at a level of
        // 0.25, a value of 1.2 becomes 0.75, not 0.9. Inside, values above 1 are kept.
        return std::min(value, 1.0f) * (1 - scaling.blankingLevel);
    });
    return output;
}

// Runs its tests on the CPU and on the device. The spy exists before the test body and is read
// after it, so each test here has to launch kernel_bicubicCL at least once on the device, and must
// not launch it on the CPU.
class FreeSizeSweep : public testing::TestWithParam<DEVICE_MODE> {
protected:
    static bool onDevice() { return GetParam() == DEVICE_MODE_OPENCL; }

    template <class AnyRequest>
    static AnyRequest placed(const AnyRequest& request)
    {
        return onDevice() ? request.onDevice() : request;
    }

    void TearDown() override { EXPECT_EQ(spy_.launches("kernel_bicubicCL") != 0, onDevice()); }

private:
    ClSpy spy_;
};

INSTANTIATE_TEST_SUITE_P(, FreeSizeSweep, testing::Values(DEVICE_MODE_CPU, DEVICE_MODE_OPENCL),
                         [](const auto& test) { return test.param == DEVICE_MODE_CPU ? "Cpu" : "OpenCL"; });

void expectModelPicture(AdjustRequest request)
{
    const PlexaControlResizer& resizer = *request.resizer;
    SCOPED_TRACE(describe(resizer));
    const ScalingBlock scaling =
        setupResizeGeometry({resizer.input_width, resizer.input_height}, OUTPUT_REZ_FREE, resizer);

    Adjuster adjuster;
    ASSERT_EQ(adjuster.initialize(request), RESULT_OK) << adjuster.error();
    // The second picture goes through the same adjuster without a new initialize, so anything left
    // over from the first would show.
    for (uint32_t frame = 0; frame < 2; ++frame) {
        Picture input(VideoFormat::RgbF32, resizer.input_width, resizer.input_height);
        input.fillWithNoise<float>(0.2, 0.8, frame);
        Picture output = adjuster.blankOutput();
        ASSERT_EQ(adjuster.run(input, output), RESULT_OK) << adjuster.error();
        const Picture resized = modelResize(input, scaling);
        const Picture expected = modelFinish(resized, scaling, request.control.output_origin == ORIGIN_BOTTOM_RIGHT);
        ASSERT_LT(maxDifference<float>(output, expected), 5e-4);
    }
}

TEST_P(FreeSizeSweep, AdjustedPicturesMatchTheModel)
{
    Dice dice(1);
    // The seed and the picks are the same on both, so the device's 30 pictures are the first 30 of
    // the CPU's 100.
    for (int i = 0; i < (onDevice() ? 30 : 100); ++i) {
        AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
        request.resizer = dice.resizer(dice.size());
        request.control.output_origin = dice.pick({ORIGIN_TOP_LEFT, ORIGIN_BOTTOM_RIGHT});
        expectModelPicture(placed(request));
    }
}

TEST_P(FreeSizeSweep, ExtremeRatiosMatchTheModel)
{
    // Here 8 x 135 grows 16 times both ways, and 300 x 2161 gets a box of 4 across but none down,
    // which leaves the whole vertical reduction to the filter.
    const PlexaControlResizer resizers[] = {
        {512, 512, 1, 1},   // The box is taller than a stripe.
        {512, 2160, 8, 34}, // The taps reach several stripes ahead.
        {8, 135, 128, 2160},
        // An odd height, which no box divides, reduced 67 times, in a pillar box of three whole columns.
        {300, 2161, 5, 32, 0, 0, 0},
        {1, 1, 300, 300},
    };
    for (const PlexaControlResizer& resizer : resizers) {
        AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
        request.resizer = resizer;
        expectModelPicture(placed(request));
    }
}

TEST(FreeSize, APictureOfLessThanARowIsRefused)
{
    AdjustRequest request = adjustRequest(64, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
    // The width limits the fit: at 3 / 64 the one row becomes 0.046875 of a row, which the message
    // gives as 0.0469.
    request.resizer = {64, 1, 3, 1};
    Adjuster adjuster;
    EXPECT_EQ(adjuster.initialize(request), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(adjuster.error(),
              "Picture 64 x 1 fitted into output 3 x 1 would be 3 x 0.0469 pixels, and cover no whole pixel");
}

TEST_P(FreeSizeSweep, PackedOutputIsTheFloatPictureConverted)
{
    Dice dice(2);
    for (int i = 0; i < (onDevice() ? 10 : 40); ++i) {
        const COLOR_FORMAT yuv = dice.pick({COLOR_FORMAT_V210, COLOR_FORMAT_YUV422_U16});
        const COLOR_FORMAT format =
            onDevice() ? yuv : dice.pick({yuv, yuv, COLOR_FORMAT_RGB_F16, COLOR_FORMAT_BGRA_U8});

        // The device converts to YCbCr four pixels at a time, and refuses stripes that do not divide so.
        PlexaControlResizer resizer;
        do
            resizer = dice.resizer(dice.size());
        while (onDevice() && resizer.output_width % 4 != 0);
        SCOPED_TRACE(describe(resizer) + ", format " + std::to_string(format));
        Picture input(VideoFormat::RgbF32, resizer.input_width, resizer.input_height);
        input.fillWithNoise<float>(0.2, 0.8);
        const auto resizeTo = [&](COLOR_FORMAT output) {
            AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, output);
            request.resizer = resizer;
            return Adjuster(placed(request)).adjust(input);
        };
        Adjuster converter(
            placed(adjustRequest(resizer.output_width, resizer.output_height, COLOR_FORMAT_RGB_F32, format)));
        // Exact equality: resizing and converting in one go must give the same samples as resizing
        // to float and converting in a second pass at an unchanged size.
        EXPECT_EQ(resizeTo(format), converter.adjust(resizeTo(COLOR_FORMAT_RGB_F32)));
    }
}

/// Reduced decodes round their sizes, so the picture that arrives need not quite have the placement's shape.
TEST_P(FreeSizeSweep, DevelopedFramesLeaveNoPixelUnwritten)
{
    const std::vector<uint8_t> frame = readTestData("yt41_v1_544x300.frame");
    Dice dice(3);
    for (int i = 0; i < (onDevice() ? 6 : 20); ++i) {
        DevelopRequest request = yt41Request(544, 300, OUTPUT_REZ_FREE);
        request.color = cameraColor(COLOR_FORMAT_RGB_F32);
        request.resizer = dice.resizer({544, 300});
        SCOPED_TRACE(describe(*request.resizer));
        Developer developer(placed(request));
        const Picture first = developer.develop(frame);
        // Each call develops into a new blank output, so a sample left unwritten shows when the
        // two hold different leftovers there.
        EXPECT_EQ(developer.develop(frame), first);

        const Picture black = Picture(first).fill<float>([](auto...) { return 0; });
        // Against black the difference is the largest absolute sample, so this catches leftovers
        // that read as huge floats.
        EXPECT_LT(maxDifference<float>(first, black), 100);
    }
}

/// At a quarter of its size the picture is rounded up to 1514 x 798, whose fit would miss a row at the top and at the
/// bottom of the placement.
TEST(FreeSize, TheRowsOfThePlacementAreThePicturesAtAReducedDecode)
{
    DevelopRequest request = developRequest(BITSTREAM_MZ_ZELT, {6080, 3224, 6054, 3192}, OUTPUT_REZ_FREE);
    // 3192 * 960 / 6054 gives 506 whole rows of the 540, which leaves 17 at the top and makes 17 +
    // 506 - 1 = 522 the last.
    request.resizer = {.output_width = 960, .output_height = 540};
    Developer developer(request);
    const Picture picture = developer.develop(encodeFlat({MZ_ZELT_BITSTREAM_6K_17_9}, 3000, 3000, 3000).bytes);
    const PictureArea& area = developer.attribute().picture_area[0];
    EXPECT_EQ(area.top, 17);
    EXPECT_EQ(area.bottom, 522);
    // Both limits of picture_area are inclusive: these two rows hold picture, and the ones just
    // outside are black.
    for (const int32_t row : {area.top, area.bottom})
        EXPECT_GT(picture.row<float>(1, static_cast<uint32_t>(row))[480], 0.1f) << row;
    for (const int32_t row : {area.top - 1, area.bottom + 1})
        EXPECT_EQ(picture.row<float>(1, static_cast<uint32_t>(row))[480], 0.0f) << row;
}

TEST(FreeSize, TallSharpenedFramesAreTheSameInOpenCLBuffers)
{
    DevelopRequest request = yt41Request(96, 1100, OUTPUT_REZ_FREE);
    request.resizer = {.output_width = 120, .output_height = 1000, .crop_aspect_width = 2, .crop_aspect_height = 33};
    Developer host(request);
    // Set after host was built, so only device writes to OpenCL buffers.
    request.control.output_buffer_type = BUFFER_TYPE_GPU_BUFFER;
    Developer device(request.onDevice());

    const ClSpy spy;
    for (const int sharpness : {200, 0, -300}) {
        // The phase differs with the sharpness, so a picture left from the frame before would not
        // match.
        const EncodedFrame frame = encodeScene(yt41(96, 1100), [=](uint32_t, uint32_t x, uint32_t y) {
            return 2500 + 1000 * std::sin(0.9 * x + sharpness) * std::cos(0.7 * y);
        });
        ASSERT_EQ(host->setSharpness(sharpness), RESULT_OK);
        ASSERT_EQ(device->setSharpness(sharpness), RESULT_OK);
        DevicePicture output(device.blankOutput());
        ASSERT_EQ(device.run(Picture(frame.bytes), output), RESULT_OK) << device.error();
        EXPECT_LE(maxDifference<float>(output.download(), host.develop(frame.bytes)), 1e-4) << sharpness;
    }
    EXPECT_NE(spy.launches("kernel_SharpnessCL"), 0u);
}

} // namespace
} // namespace talvo_plexa::test
