// The picture is right to its last row and column, on the CPU and on a device alike. Flat frames stay flat and ramps
// stay ramps at every pixel of every plane, at the rasters that show the whole decoded frame and at free sizes.
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

/// One step of the high-quality cores' tone table, near the middle of the range.
constexpr double kToneStep = 1.5e-4;

struct Clip {
    const char* name;
    BITSTREAM_GROUP group;
    ImageSizeInfo size;
    FrameFormat format;
    OUTPUT_RESOLUTION resolution;
    bool lossless;          ///< Keeps every code, so that a ramp of one code a pixel arrives as it was made.
    bool sharpens;          ///< Has a sharpness stage.
    const char* kernels[2]; ///< The device's demosaic at standard and at high quality.
};

void PrintTo(const Clip& clip, std::ostream* out)
{
    *out << clip.name;
}

// The first and the third keep every code, so that a ramp of one code a pixel arrives as it was made.
const Clip kClips[] = {
    {"SingleBayerRaw",
     BITSTREAM_KB7_RAW,
     k4KSize,
     {KB7RAW_BITSTREAM},
     OUTPUT_REZ_4KP,
     true,
     true,
     {"DBRaw_KB7_RB_Kernel", "DBRaw_KB7_HQ_Output_Kernel"}},
    {"SingleBayerZelt",
     BITSTREAM_KB7_ZELT,
     k4KSize,
     {KB7_ZELT_BITSTREAM_4K},
     OUTPUT_REZ_4KP,
     false,
     true,
     {"DBRaw_KB7_RB_Kernel", "DBRaw_KB7_HQ_Output_Kernel"}},
    {"DoubleBayer",
     BITSTREAM_KA9,
     kKa9Size,
     {KA9RAW_BITSTREAM},
     OUTPUT_REZ_4KP,
     true,
     false,
     {"oclTest001", "DBRaw_DLMMSE_MakeRB_kernel"}},
    {"Unmargined",
     BITSTREAM_YT41,
     {200, 120, 200, 120},
     yt41(200, 120),
     OUTPUT_REZ_FULL,
     false,
     true,
     {"DBRaw_KB7_RB_Kernel", "DBRaw_KB7_HQ_Output_Kernel"}},
};

/// In the camera's own colours with unity gains, so that each plane is the normalised mosaic.
DevelopRequest requestFor(const Clip& clip, DEBAYER_QUALITY quality, bool onDevice)
{
    DevelopRequest request = developRequest(clip.group, clip.size, clip.resolution);
    request.control.kelvin = 3200;
    request.control.debayer_quality = quality;
    return onDevice ? request.onDevice() : request;
}

/// The largest distance of any sample from `expected`, which is given a plane and a pixel.
template <class Expected>
double largestError(const Picture& picture, Expected expected)
{
    double largest = 0;
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        for (uint32_t y = 0; y < picture.height(p); ++y) {
            const float* line = picture.row<float>(p, y);
            for (uint32_t x = 0; x < picture.width(p); ++x)
                largest = std::max(largest, std::abs(line[x] - expected(p, x, y)));
        }
    }
    return largest;
}

/// How far a picture strays from the value at its centre.
double unevenness(const Picture& picture)
{
    return largestError(picture, [&](uint32_t p, uint32_t, uint32_t) {
        return double{picture.row<float>(p, picture.height(p) / 2)[picture.width(p) / 2]};
    });
}

/// How far a picture strays from the straight line through two of its points on the middle row or column, one code
/// apart a pixel along `x` or `y`. Returns the distance, and the step of one code.
std::pair<double, double> crookedness(const Picture& picture, bool alongX)
{
    double largest = 0, step = 0;
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        const uint32_t length = alongX ? picture.width(p) : picture.height(p);
        const uint32_t first = length / 4, last = length - length / 4;
        const auto at = [&](uint32_t i) -> double {
            return alongX ? picture.row<float>(p, picture.height(p) / 2)[i]
                          : picture.row<float>(p, i)[picture.width(p) / 2];
        };
        const double slope = (at(last) - at(first)) / (last - first), start = at(first) - slope * first;
        step = std::max(step, slope);
        for (uint32_t y = 0; y < picture.height(p); ++y) {
            const float* line = picture.row<float>(p, y);
            for (uint32_t x = 0; x < picture.width(p); ++x)
                largest = std::max(largest, std::abs(line[x] - (start + slope * (alongX ? x : y))));
        }
    }
    return {largest, step};
}

class WholePicture : public testing::TestWithParam<Clip> {
protected:
    /// Develops `frame` at both qualities, with and without sharpening, and hands each picture to `check`.
    template <class Check>
    void forEachDevelopment(const EncodedFrame& frame, bool onDevice, Check check)
    {
        const Clip& clip = GetParam();
        for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
            Developer developer(requestFor(clip, quality, onDevice));
            for (const int sharpness : {0, 500}) {
                if (sharpness != 0 && !clip.sharpens)
                    continue;
                SCOPED_TRACE(testing::Message() << "quality " << quality << ", sharpness " << sharpness);
                ASSERT_EQ(developer.outcome(developer->setSharpness(sharpness)),
                          clip.sharpens ? "0"
                                        : "-30 "
                                          "Sharpness not supported for specified initialization parameters");
                const ClSpy spy;
                const Picture picture = developer.develop(frame.bytes);
                if (onDevice) {
                    EXPECT_GT(spy.launches(clip.kernels[quality]), 0u) << clip.kernels[quality];
                }
                check(picture, quality);
            }
        }
    }

    void expectFlat(bool onDevice)
    {
        const EncodedFrame grey = encodeFlat(GetParam().format, 2000, 2600, 1500);
        forEachDevelopment(grey, onDevice, [](const Picture& picture, DEBAYER_QUALITY quality) {
            EXPECT_LE(unevenness(picture), quality == DEBAYER_HIGH_QUALITY ? kToneStep : 1e-6);
        });
    }

    void expectRamps(bool onDevice)
    {
        for (const bool alongX : {true, false}) {
            SCOPED_TRACE(alongX ? "along the rows" : "down the columns");
            const EncodedFrame ramp = encodeScene(
                GetParam().format, [&](uint32_t, uint32_t x, uint32_t y) { return 520.0 + (alongX ? x : y); });
            forEachDevelopment(ramp, onDevice, [&](const Picture& picture, DEBAYER_QUALITY quality) {
                if (quality != DEBAYER_STANDARD_QUALITY)
                    return;
                const auto [distance, step] = crookedness(picture, alongX);
                EXPECT_GT(step, 0);
                EXPECT_LE(distance, step * 1.01);
            });
        }
    }
};

TEST_P(WholePicture, FlatStaysFlat)
{
    expectFlat(false);
}

class WholePictureOnOpenCL : public WholePicture {};

TEST_P(WholePictureOnOpenCL, FlatStaysFlat)
{
    expectFlat(true);
}

class Ramp : public WholePicture {};

TEST_P(Ramp, StaysStraight)
{
    expectRamps(false);
}

class RampOnOpenCL : public WholePicture {};

TEST_P(RampOnOpenCL, StaysStraight)
{
    expectRamps(true);
}

const auto kAllClips = testing::ValuesIn(kClips);
const auto kLosslessClips = testing::Values(kClips[0], kClips[2]);
INSTANTIATE_TEST_SUITE_P(Clips, WholePicture, kAllClips, testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Clips, WholePictureOnOpenCL, kAllClips, testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Lossless, Ramp, kLosslessClips, testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Lossless, RampOnOpenCL, kLosslessClips, testing::PrintToStringParamName());

/// Enlargements and reductions of a flat picture, through the box filter and the bicubic.
void expectFlatAtFreeSizes(bool onDevice)
{
    const EncodedFrame grey = encodeFlat(yt41(200, 120), 2000, 2600, 1500);
    // All of the picture's own aspect, which leaves no bars.
    for (const auto& [width, height] : {std::pair{500u, 300u}, {215u, 129u}, {50u, 30u}, {20u, 12u}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        DevelopRequest request = requestFor(kClips[3], DEBAYER_STANDARD_QUALITY, onDevice);
        request.control.output_resolution = OUTPUT_REZ_FREE;
        request.resizer = PlexaControlResizer{.output_width = width, .output_height = height};
        const ClSpy spy;
        EXPECT_LE(unevenness(Developer(request).develop(grey.bytes)), 1e-6);
        if (onDevice) {
            EXPECT_GT(spy.launches(), 0u);
        }
    }
}

TEST(FreeSize, KeepsAFlatPictureFlat)
{
    expectFlatAtFreeSizes(false);
}

TEST(FreeSizeOnOpenCL, KeepsAFlatPictureFlat)
{
    expectFlatAtFreeSizes(true);
}

} // namespace
} // namespace talvo_plexa::test
