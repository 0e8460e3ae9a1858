// Sharpened developments give the CPU's picture on a device: where the picture is one level, the two engines' details
// part by rounding alone, and no choice of the sharpness rule may turn on that.
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

enum class Look { Clean, HalfCodeOfNoise, ClippedHighlights };

void PrintTo(Look look, std::ostream* out)
{
    *out << (look == Look::Clean ? "clean" : look == Look::HalfCodeOfNoise ? "half a code of noise" : "clipped");
}

/// A chart: flat colour patches above, a ramp of one code a pixel and a zone plate below. Patches meet in hard edges,
/// and their flat insides have no detail at all.
Scene chart(uint32_t width, uint32_t height, Look look)
{
    return [=](uint32_t plane, uint32_t x, uint32_t y) {
        constexpr double kPatches[12][3] = {
            {900, 700, 600},    {2600, 2000, 1700}, {1400, 1700, 2600}, {1200, 1500, 900},
            {1800, 1700, 2900}, {1500, 3000, 2800}, {3300, 1900, 800},  {1000, 1100, 2900},
            {3000, 1100, 1300}, {1100, 800, 1500},  {2700, 3300, 1000}, {4000, 4000, 4000},
        };
        double value;
        if (y < height * 3 / 5) {
            const uint32_t patch = x * 6 / width + 6 * (y * 2 / (height * 3 / 5));
            value = kPatches[patch][plane];
            // At white and far beyond it, beside darker patches.
            if (look == Look::ClippedHighlights && patch % 3 == 1)
                value = patch % 2 == 0 ? 4608 : 30000;
        } else if (y < height * 4 / 5) {
            value = 600 + x % 3000;
        } else {
            const double dx = x - width / 2.0, dy = y - height * 0.9;
            value = 2500 + 2000 * std::cos((dx * dx + dy * dy) * 0.004);
        }
        // Half a code either way about a level half a code higher: the rounding takes some samples one code up.
        if (look == Look::HalfCodeOfNoise)
            value += Picture::noise(plane, x, y);
        return value;
    };
}

struct Frame {
    const char* name;
    BITSTREAM_GROUP group;
    FrameFormat format;
    ImageSizeInfo size;
};

const Frame kFrames[] = {
    {"YT41 288x176", BITSTREAM_YT41, yt41(288, 176, 2), {288, 176, 288, 176}},
    {"YT41 576x352", BITSTREAM_YT41, yt41(576, 352, 2), {576, 352, 576, 352}},
    {"KB7 2K", BITSTREAM_KB7_RAW, {KB7RAW_BITSTREAM_2K}, k2KSize},
};

TEST(SharpenedDevelopment, IsTheCpusPictureOnOpenCL)
{
    for (const Frame& frame : kFrames) {
        for (const Look look : {Look::Clean, Look::HalfCodeOfNoise, Look::ClippedHighlights}) {
            const EncodedFrame encoded = encodeScene(frame.format, chart(frame.size.width, frame.size.height, look));
            for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
                DevelopRequest request = developRequest(frame.group, frame.size);
                request.control.debayer_quality = quality;
                Developer host(request), device(request.onDevice());
                for (const int strength : {-300, -150, 150, 250, 500}) {
                    SCOPED_TRACE(testing::Message() << frame.name << ", " << testing::PrintToString(look)
                                                    << ", quality " << quality << ", strength " << strength);
                    ASSERT_EQ(host->setSharpness(strength), RESULT_OK);
                    ASSERT_EQ(device->setSharpness(strength), RESULT_OK);
                    const ClSpy spy;
                    const Picture expected = host.develop(encoded.bytes), actual = device.develop(encoded.bytes);
                    EXPECT_GT(spy.launches("kernel_SharpnessCL"), 0u);
                    EXPECT_LE(maxDifference<float>(actual, expected), 1e-4);
                }
            }
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
