// A single-Bayer frame of any width develops on a device as on the CPU.
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

struct QualityCase {
    DEBAYER_QUALITY quality;
    const char* lastKernel; ///< Of the device's demosaic.
    double tolerance;       ///< Against the CPU, at every pixel.
};

constexpr QualityCase kQualities[] = {{DEBAYER_STANDARD_QUALITY, "DBRaw_KB7_RB_Kernel", 1e-4},
                                      {DEBAYER_HIGH_QUALITY, "DBRaw_KB7_HQ_Output_Kernel", 2.5e-4}};

/// Stored and active widths. The mosaic is padded to a multiple of 4 unless its margin is wide, so some of these
/// keep a width whose half, or which itself, is no multiple of 4, and one is odd.
constexpr std::pair<uint32_t, uint32_t> kWidths[] = {{4, 4},   {6, 6},     {12, 12},   {20, 20},   {36, 36},
                                                     {68, 68}, {130, 130}, {132, 132}, {260, 260}, {130, 98},
                                                     {98, 74}, {98, 75},   {101, 60},  {30, 6}};

/// The largest difference between any two samples of a plane.
double spread(const Picture& picture)
{
    double most = 0;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const float first = picture.row<float>(p, 0)[0];
        for (uint32_t y = 0; y < picture.height(p); ++y)
            for (uint32_t x = 0; x < picture.width(p); ++x)
                most = std::max(most, std::abs(double{picture.row<float>(p, y)[x]} - first));
    }
    return most;
}

TEST(DevelopOnOpenCL, ASingleBayerFrameOfAnyWidthGivesTheCpusPicture)
{
    // Two stripes and a short one, so that the seams lie inside the frame too.
    constexpr uint32_t kHeight = 130;
    for (const QualityCase& c : kQualities) {
        for (const auto& [width, active] : kWidths) {
            SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", width " << width << " of " << active);
            DevelopRequest request = developRequest(BITSTREAM_YT41, {width, kHeight, active, kHeight});
            request.control.debayer_quality = c.quality;
            Developer cpu(request), device(request.onDevice());
            for (const EncodedFrame& frame :
                 {encodeNoisy(yt41(width, kHeight), width), encodeFlat(yt41(width, kHeight), 700, 1500, 2600)}) {
                const Picture expected = cpu.develop(frame.bytes);
                const ClSpy spy;
                EXPECT_LE(maxDifference<float>(device.develop(frame.bytes), expected), c.tolerance);
                EXPECT_GT(spy.launches(c.lastKernel), 0u);
            }
        }
    }
}

TEST(DevelopOnOpenCL, AFlatFrameOfAnyWidthStaysFlatUpToEveryEdge)
{
    for (const QualityCase& c : kQualities) {
        for (const uint32_t width : {12u, 130u}) {
            SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", width " << width);
            DevelopRequest request = yt41Request(width, 16);
            request.control.debayer_quality = c.quality;
            Developer device(request.onDevice());
            const ClSpy spy;
            EXPECT_LE(spread(device.develop(encodeFlat(yt41(width, 16), 700, 1500, 2600).bytes)), 1e-6);
            EXPECT_GT(spy.launches(c.lastKernel), 0u);
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
