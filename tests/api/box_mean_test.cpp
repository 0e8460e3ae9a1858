// Large reductions keep the mean of every block, however many samples the box adds up, on the CPU and on a device.
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/resize/keys_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

/// Relative to the value that a block's mean should have.
constexpr double kTolerance = 1e-6;

double relativeDifference(const Picture& output, const Picture& expected)
{
    double largest = 0;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        for (uint32_t y = 0; y < expected.height(); ++y) {
            for (uint32_t x = 0; x < expected.width(); ++x) {
                const double want = expected.row<float>(p, y)[x];
                const double difference = std::abs(output.row<float>(p, y)[x] - want) / std::abs(want);
                largest = std::isnan(difference) ? INFINITY : std::max(largest, difference);
            }
        }
    }
    return largest;
}

Picture flatFloat(uint32_t width, uint32_t height, const std::array<double, 3>& values)
{
    return Picture(VideoFormat::RgbF32, width, height).fill<float>([&](uint32_t p, auto...) { return values[p]; });
}

class BoxMean : public testing::TestWithParam<DEVICE_MODE> {
protected:
    static bool onDevice() { return GetParam() == DEVICE_MODE_OPENCL; }

    template <class AnyRequest>
    static AnyRequest placed(const AnyRequest& request)
    {
        return onDevice() ? request.onDevice() : request;
    }

    void TearDown() override { EXPECT_EQ(spy_.launches("kernel_boxFilterCL") != 0, onDevice()); }

private:
    ClSpy spy_;
};

INSTANTIATE_TEST_SUITE_P(, BoxMean, testing::Values(DEVICE_MODE_CPU, DEVICE_MODE_OPENCL),
                         [](const auto& test) { return test.param == DEVICE_MODE_CPU ? "Cpu" : "OpenCL"; });

TEST_P(BoxMean, BlocksOfMillionsOfSamplesKeepTheirMean)
{
    // Codes of 300, 500 and 700 with white at 1000 are 0.3, 0.5 and 0.7; 16-bit samples keep the pictures small.
    constexpr std::array<uint16_t, 3> kCodes{300, 500, 700};
    constexpr double kWhite = 1000;
    const struct {
        uint32_t width, height, dstWidth, dstHeight;
        bool noisy;
    } cases[] = {
        {2048, 2048, 1, 1, false}, {4096, 4096, 1, 1, false}, {8192, 4096, 2, 1, false},
        {2048, 1024, 4, 2, true},  {768, 256, 3, 1, true},
    };
    for (const auto& [width, height, dstWidth, dstHeight, noisy] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << " to " << dstWidth << " x " << dstHeight);
        AdjustRequest request =
            adjustRequest(1, 1, noisy ? COLOR_FORMAT_RGB_F32 : COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_F32);
        request.resizer = {width, height, dstWidth, dstHeight};
        if (!noisy)
            request.color->in_white = static_cast<uint32_t>(kWhite);
        Adjuster adjuster(placed(request));
        if (noisy) {
            const Picture input = Picture(VideoFormat::RgbF32, width, height).fillWithNoise<float>(-0.25, 1.25);
            const Picture output = adjuster.adjust(input);
            EXPECT_LT(relativeDifference(output, blockMeans(input, width / dstWidth, height / dstHeight)), kTolerance);
        } else {
            const Picture input = Picture(VideoFormat::RgbU16, width, height).fill<uint16_t>([&](uint32_t p, auto...) {
                return kCodes[p];
            });
            const Picture expected =
                flatFloat(dstWidth, dstHeight, {kCodes[0] / kWhite, kCodes[1] / kWhite, kCodes[2] / kWhite});
            EXPECT_LT(relativeDifference(adjuster.adjust(input), expected), kTolerance);
        }
    }
}

/// Reductions whose box blocks are 16 columns wide, among others: the device adds each block in the host's order.
TEST_P(BoxMean, TheDeviceGivesTheHostsSums)
{
    const struct {
        uint32_t width, height, dstWidth, dstHeight;
    } cases[] = {{80, 48, 5, 3},  {64, 64, 4, 4}, {256, 32, 16, 2}, {1024, 64, 64, 4},
                 {32, 48, 2, 48}, {96, 96, 3, 3}, {256, 256, 8, 8}};
    for (const auto& [width, height, dstWidth, dstHeight] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << " to " << dstWidth << " x " << dstHeight);
        AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
        request.resizer = {width, height, dstWidth, dstHeight};
        const Picture input = Picture(VideoFormat::RgbF32, width, height).fillWithNoise<float>(-0.25, 1.25, width);
        const Picture output = Adjuster(placed(request)).adjust(input);
        // A picture of another aspect is letterboxed, with its 16 x 1 box blocks rescaled after.
        if (width * dstHeight == height * dstWidth) {
            EXPECT_LT(relativeDifference(output, blockMeans(input, width / dstWidth, height / dstHeight)), kTolerance);
        }
        // The same sums; a device divides them by the block's size as exactly as its division allows. The rescale
        // of a letterbox takes those means, which its weights, of magnitudes adding up to 1.25 squared, scale, at
        // positions that the device's quotients also move.
        if (onDevice() && width * dstHeight == height * dstWidth) {
            EXPECT_LE(maxDifferenceInUlps(output, Adjuster(request).adjust(input)), kDivisionUlps);
        } else if (onDevice()) {
            const double means = std::ldexp(kDivisionUlps * 1.25 * 1.25 * 1.25, -23);
            EXPECT_LE(maxDifference<float>(output, Adjuster(request).adjust(input)),
                      means + kBicubicRoundingsApart + devicePositionAllowance(sampleRange(input), height));
        }
    }
}

/// A block of 1024 x 1024 demosaiced pixels, against the means of the picture developed at its own size.
TEST_P(BoxMean, ADevelopmentToTwoPixelsKeepsItsColour)
{
    const EncodedFrame frame = encodeFlat(yt41(2048, 1024), 1500, 2500, 3500);
    DevelopRequest request = yt41Request(2048, 1024);
    request.control.debayer_quality = DEBAYER_HIGH_QUALITY;
    const Picture whole = Developer(placed(request)).develop(frame.bytes);

    request.control.output_resolution = OUTPUT_REZ_FREE;
    request.resizer = {.output_width = 2, .output_height = 1};
    const Picture reduced = Developer(placed(request)).develop(frame.bytes);
    EXPECT_LT(relativeDifference(reduced, blockMeans(whole, 1024, 1024)), kTolerance);
}

} // namespace
} // namespace talvo_plexa::test
