// PROCESS_MODE_FIXED_RATIO_RESIZER in development and in colour adjustment, on the CPU and on the device.

#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gmock/gmock.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

// Runs the tests below on the CPU and on the device. The parameter picks the path in
// withFixedRatio. Where a picture is made, a ClSpy set up before the library object shows whether
// the expected kernel ran, so a device run that fell back to the CPU fails, as does a CPU run that
// launched the kernel.
class FixedRatio : public testing::TestWithParam<BufferType> {
protected:
    static bool onDevice() { return GetParam() != BufferType::Host; }

    template <class Control>
    static Request<Control> withFixedRatio(Request<Control> request)
    {
        // Added with |= so that the mode the request already has, such as PROCESS_MODE_NATIVE from
        // developRequest, stays.
        request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
        return onDevice() ? request.onDevice() : request;
    }

    static Picture adjust(const Picture& input, OUTPUT_RESOLUTION from, OUTPUT_RESOLUTION to, const char* kernel)
    {
        const ClSpy spy;
        Adjuster adjuster(withFixedRatio(
            AdjustRequest{.control = {.input_resolution = from, .output_resolution = to, .number_of_threads = 2},
                          .color = plainColor(COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32)}));
        Picture output = adjuster.adjust(input);
        EXPECT_EQ(spy.launches(kernel) > 0, onDevice()) << kernel;
        return output;
    }
};

bool isRowOf(const Picture& picture, uint32_t plane, uint32_t y, float value)
{
    const float* row = picture.row<float>(plane, y);
    return std::all_of(row, row + picture.width(), [&](float sample) { return sample == value; });
}

TEST_P(FixedRatio, Adjusting4KToQfhdCutsOutTheMiddleColumns)
{
    Picture input(VideoFormat::RgbF32, 4096, 2160);
    // At most 4095 + 4096 * 2159 = 8847359, the count is below 2^24 and so exact in a float. Steps
    // of 1e-7 are wider than the spacing of floats below 1, about 6e-8, so a shift by one column
    // changes the samples.
    input.fill<float>([](uint32_t p, uint32_t x, uint32_t y) { return (x + 4096.0f * y) * 1e-7f - 0.1f * p; });
    const Picture output = adjust(input, OUTPUT_REZ_4K, OUTPUT_REZ_QFHD, "kernel_crop");

    ASSERT_EQ(std::pair(output.width(), output.height()), std::pair(3840u, 2160u));
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // (4096 - 3840) / 2 = 128 columns go on each side and all rows stay. Compared by bytes,
        // since a crop copies samples and computes nothing.
        for (uint32_t y = 0; y < output.height(); ++y)
            ASSERT_EQ(std::memcmp(output.row<float>(p, y), input.row<float>(p, y) + 128, output.lineBytes()), 0) << y;
    }
}

TEST_P(FixedRatio, Adjusting4KTo2KKeepsAnImpulseInOneSample)
{
    // On a boundary between stripes, and near the bottom.
    const auto isImpulse = [](uint32_t x, uint32_t y) { return x == 1000 && (y == 256 || y == 2150); };
    Picture input(VideoFormat::RgbF32, 4096, 2160), expected(VideoFormat::RgbF32, 2048, 1080);
    input.fill<float>([&](uint32_t, uint32_t x, uint32_t y) { return isImpulse(x, y); });
    // Output sample (500, 128) lies on input (1000, 256), and (500, 1075) on (1000, 2150). Their
    // neighbours are expected to be 0, so input two columns or rows from the centre must carry no
    // weight.
    expected.fill<float>([&](uint32_t, uint32_t x, uint32_t y) { return isImpulse(2 * x, 2 * y) ? 0.303225 : 0; });
    EXPECT_LT(maxDifference<float>(adjust(input, OUTPUT_REZ_4K, OUTPUT_REZ_2K, "oclResizer_div2"), expected), 1e-6);
}

TEST_P(FixedRatio, Adjusting4KToHdEntireAddsBlackBars)
{
    Picture input(VideoFormat::RgbF32, 4096, 2160);
    input.fill<float>([](auto...) { return 0.7f; });
    const Picture output = adjust(input, OUTPUT_REZ_4K, OUTPUT_REZ_HD_ENTIRE, "oclResizer_32");

    ASSERT_EQ(output.height(), 34u + 1012 + 34);
    // 4096 x 2160 reduced to 1920 columns has 1012.5 rows, of which 1012 are shown. Each row is
    // checked in one plane, the planes taking turns.
    for (uint32_t y = 0; y < output.height(); ++y)
        EXPECT_TRUE(isRowOf(output, y % kMaxPlanes, y, y >= 34 && y < 34 + 1012 ? 0.7f : 0.0f)) << y;
}

TEST_P(FixedRatio, DevelopmentShowsTheRightPartOfTheFrame)
{
    // Red counts the frame's columns and blue its rows, so that every output pixel tells where it came from.
    constexpr double kBlack = 512, kRange = 6023 - kBlack;
    const EncodedFrame frame = encodeScene({KB7RAW_BITSTREAM}, [](uint32_t plane, uint32_t x, uint32_t y) {
        return kBlack + (plane == 0 ? x : plane == 2 ? y : 2000);
    });

    // The last two cases de-squeeze: 2160 rows in 1080 - 2 * 140 = 800 are 2.7 to one, while 2592
    // columns in 1920 are 1.35 to one, half as much. With 3988 columns it is 2.077, and 2.7 /
    // 2.077 = 1.3.
    const struct {
        OUTPUT_RESOLUTION resolution;
        DEBAYER_QUALITY quality;
        const char* kernel;
        uint32_t width, height, barRows;
        double shownColumns; ///< Of the frame, whose 2160 active rows are always shown.
        uint32_t linesShift = 0;
    } cases[] = {
        {OUTPUT_REZ_QK, DEBAYER_STANDARD_QUALITY, "kernel_crop", 256, 135, 0, 4096},
        {OUTPUT_REZ_HD, DEBAYER_STANDARD_QUALITY, "kernel_crop", 1920, 1080, 0, 3840},
        {OUTPUT_REZ_HD_ENTIRE, DEBAYER_STANDARD_QUALITY, "oclResizer_15", 1920, 1080, 34, 4096, 2},
        {OUTPUT_REZ_HD_DSQ200, DEBAYER_STANDARD_QUALITY, "oclResizer_26", 1920, 1080, 140, 2592},
        {OUTPUT_REZ_HD_DSQ130, DEBAYER_HIGH_QUALITY, "oclResizer_26f", 1920, 1080, 140, 3988},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        DevelopRequest request = withFixedRatio(developRequest(BITSTREAM_KB7_RAW, k4KSize, c.resolution));
        request.control.debayer_quality = c.quality;
        // Goes above bit 23, beside the flags already set. The positions expected below do not
        // depend on it.
        request.control.process_mode |= c.linesShift << 24;
        const ClSpy spy;
        const Picture output = Developer(request).develop(frame.bytes);
        EXPECT_EQ(spy.launches(c.kernel) > 0, onDevice());
        ASSERT_EQ(std::pair(output.width(), output.height()), std::pair(c.width, c.height));

        const double xStep = c.shownColumns / c.width, yStep = 2160.0 / (c.height - 2 * c.barRows);
        for (uint32_t y = 0; y < c.height; ++y) {
            // One sample per row, at a column that moves on by 37 and wraps, which spreads the
            // samples over the width.
            const uint32_t x = y * 37 % c.width;
            if (y < c.barRows || y >= c.height - c.barRows) {
                ASSERT_TRUE(isRowOf(output, y % kMaxPlanes, y, 0)) << y;
                continue;
            }
            // Multiplying by kRange turns a sample back into a column number. For 256 x 135, row
            // 10 reads x = 370 % 256 = 114, where red should be (4128 - 4096) / 2 + 114 * 16 =
            // 1840, within 2.5 columns.
            ASSERT_NEAR(output.row<float>(0, y)[x] * kRange, (4128 - c.shownColumns) / 2 + x * xStep, 2.5) << y;
            ASSERT_NEAR(output.row<float>(2, y)[x] * kRange, 16 + (y - c.barRows) * yStep, 2.5) << y;
        }
    }
}

TEST_P(FixedRatio, RefusesARasterThatTheFrameCannotFill)
{
    const DevelopRequest requests[] = {developRequest(BITSTREAM_KB7_RAW, k4KSize, OUTPUT_REZ_2K_ENTIRE),
                                       developRequest(BITSTREAM_GRELL, {3872, 2192, 3840, 2160}, OUTPUT_REZ_FULL)};
    for (const DevelopRequest& request : requests) {
        Developer developer;
        // Called here and not through the constructor, which would throw on the refusal that is
        // wanted.
        EXPECT_EQ(developer.initialize(withFixedRatio(request)), RESULT_INVALID_PARAMETER);
        EXPECT_THAT(developer.error(), testing::HasSubstr("is smaller than the 4096 x 2160"));
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, FixedRatio, testing::Values(BufferType::Host, BufferType::ClBuffer),
                         testing::PrintToStringParamName());

} // namespace
} // namespace talvo_plexa::test
