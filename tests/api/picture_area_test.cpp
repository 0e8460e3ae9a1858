// A free size fills exactly the picture area that the attributes report, at every decode level: each sample inside it
// shows the frame, and each one outside it is black.
#include "control/size.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace talvo_plexa::test {
namespace {

/// A ZELT frame of version 2 holds a flat scene to a few codes.
constexpr double kFlatTolerance = 2e-3;

constexpr double kRed = 2000, kGreen = 2600, kBlue = 1500;

// A camera format and the output sizes to try with it. The sizes meant for high quality as well
// must come first in the list, because the test takes them from its start.
struct Clip {
    const char* name;
    BITSTREAM_GROUP group;
    ImageSizeInfo size;
    FrameFormat format;
    /// Sizes at which the level's rounded-up picture once missed the placement, and sizes of other shapes.
    std::vector<Size> sizes;
    // At most sizes.size(), since the test takes the first so many as a span; with 0 the clip has
    // no high quality run.
    size_t highQualitySizes; ///< How many of them also at high quality, which decodes the whole mosaic.
};

void PrintTo(const Clip& clip, std::ostream* out)
{
    *out << clip.name;
}

FrameFormat zelt2(uint32_t type)
{
    FrameFormat format{type};
    format.zeltVersion = 2;
    return format;
}

const Clip kClips[] = {
    {"Mz6K",
     BITSTREAM_MZ_ZELT,
     {6080, 3224, 6054, 3192},
     zelt2(MZ_ZELT_BITSTREAM_6K_17_9),
     {{258, 136}, {148, 78}, {380, 200}, {760, 400}, {256, 256}, {1000, 90}},
     1},
    {"Mz6KScope",
     BITSTREAM_MZ_ZELT,
     {6080, 2568, 6048, 2534},
     zelt2(MZ_ZELT_BITSTREAM_6K_239_1),
     {{148, 62}, {478, 200}, {300, 300}},
     0},
    {"Tm4SixFive",
     BITSTREAM_TM4,
     {5824, 4886, 5792, 4854},
     {TM4_ZELT_BITSTREAM_5_8K_6_5},
     {{136, 114}, {62, 52}, {724, 606}, {200, 100}},
     1},
    {"Yt41Small",
     BITSTREAM_YT41,
     {200, 120, 200, 120},
     yt41(200, 120, 2),
     {{10, 6}, {5, 3}, {12, 6}, {20, 12}, {50, 30}, {33, 20}, {7, 9}},
     7},
    {"Yt41",
     BITSTREAM_YT41,
     {544, 300, 544, 300},
     yt41(544, 300, 2),
     {{67, 37}, {33, 18}, {29, 16}, {58, 32}, {136, 75}, {17, 9}, {65, 36}},
     7},
};

// Holds the check for both the CPU suite and the OpenCL suite below, which differ only in the flag
// they pass.
class FilledArea : public testing::TestWithParam<Clip> {
protected:
    void expectFilled(bool onDevice)
    {
        const Clip& clip = GetParam();
        const EncodedFrame frame = encodeFlat(clip.format, kRed, kGreen, kBlue);
        // The camera's colours of the flat scene: what the whole picture shows at its centre.
        const Picture whole = Developer(developRequest(clip.group, clip.size)).develop(frame.bytes);
        double flat[3];
        // Takes the middle sample of each plane. This reference comes from the plain request
        // without onDevice(), also when the pictures under test come from the device or from the
        // high quality debayer.
        for (uint32_t p = 0; p < 3; ++p)
            flat[p] = whole.row<float>(p, whole.height(p) / 2)[whole.width(p) / 2];
        for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
            const size_t count = quality == DEBAYER_HIGH_QUALITY ? clip.highQualitySizes : clip.sizes.size();
            for (const Size size : std::span(clip.sizes).first(count)) {
                SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", quality " << quality);
                DevelopRequest request = developRequest(clip.group, clip.size, OUTPUT_REZ_FREE);
                request.control.debayer_quality = quality;
                request.resizer = PlexaControlResizer{.output_width = size.width, .output_height = size.height};
                Developer developer(onDevice ? request.onDevice() : request);
                const ClSpy spy;
                const Picture picture = developer.develop(frame.bytes);
                // Without this check a silent fall back to the CPU would pass the test as well.
                if (onDevice) {
                    EXPECT_GT(spy.launches("kernel_color_conv"), 0u);
                }
                // The first plane's area is applied to every plane, which holds while the output
                // has planes of one size.
                const PictureArea& area = developer.attribute().picture_area[0];
                expectFilledWithin(picture, area, flat);
            }
        }
    }

    static void expectFilledWithin(const Picture& picture, const PictureArea& area, const double (&flat)[3])
    {
        uint32_t strays = 0;
        for (uint32_t p = 0; p < picture.planeCount(); ++p) {
            for (uint32_t y = 0; y < picture.height(p); ++y) {
                const float* line = picture.row<float>(p, y);
                for (uint32_t x = 0; x < picture.width(p); ++x) {
                    const auto column = static_cast<int32_t>(x), row = static_cast<int32_t>(y);
                    // All four bounds are inclusive: an area from left 0 to right 9 is ten columns
                    // wide.
                    const bool inside =
                        column >= area.left && column <= area.right && row >= area.top && row <= area.bottom;
                    // Inside, the sample may miss the flat colour by kFlatTolerance; outside, it
                    // must be exactly zero. A NaN fails either comparison and so counts as wrong.
                    const bool right = inside ? std::abs(line[x] - flat[p]) <= kFlatTolerance : line[x] == 0.0f;
                    // The count rises only for wrong samples, because && stops at the first false
                    // operand. The first four are described and the rest only counted, which keeps
                    // a wholly wrong picture from flooding the log.
                    if (!right && strays++ < 4) {
                        ADD_FAILURE() << "plane " << p << " at " << x << ", " << y << (inside ? " inside" : " outside")
                                      << " the area " << area.left << ".." << area.right << " x " << area.top << ".."
                                      << area.bottom << " (inclusive)"
                                      << ": " << line[x];
                    }
                }
            }
        }
        EXPECT_EQ(strays, 0u);
    }
};

TEST_P(FilledArea, IsFilledExactly)
{
    expectFilled(false);
}

// A type of its own gives the device runs their own suite name, so they can be filtered apart from
// the CPU runs.
class FilledAreaOnOpenCL : public FilledArea {};

TEST_P(FilledAreaOnOpenCL, IsFilledExactly)
{
    expectFilled(true);
}

INSTANTIATE_TEST_SUITE_P(Clips, FilledArea, testing::ValuesIn(kClips), testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Clips, FilledAreaOnOpenCL, testing::ValuesIn(kClips), testing::PrintToStringParamName());

} // namespace
} // namespace talvo_plexa::test
