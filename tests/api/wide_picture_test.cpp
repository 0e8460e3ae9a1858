// Pictures wider than a device's images. The device packs only the columns that a resize reaches into an image, and
// a resize that reaches more than the device's images hold is refused as soon as it is asked about.
#include "control/size.h"
#include "opencl/device.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/resize/keys_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace talvo_plexa::test {
namespace {

struct WideCase {
    const char* name;
    PlexaControlResizer resizer; ///< A development's frame is a YT41 frame of the input size.
    bool develops;
    const char* deviceKernel;  ///< That the device must launch for each picture.
    const char* deviceOutcome; ///< The CPU takes every case.
};

constexpr const char* kBicubic = "kernel_bicubicCL";

const WideCase kCases[] = {
    // Crops of a frame wider than an image.
    {"crop rescaled", {17393, 1141, 3, 6, 0, 1, 1}, false, kBicubic, "0"},
    {"crop of four columns", {16385, 4, 2, 2, 0, 1, 1}, false, kBicubic, "0"},
    {"crop enlarged", {18669, 3, 309, 4, 0, 1, 1}, false, kBicubic, "0"},
    {"crop of whole pixels", {17394, 6, 6, 6, 0, 1, 1}, false, "kernel_cropFloat32CL", "0"},
    // The box reduces such a frame before the bicubic.
    {"box and bicubic", {17000, 100, 170, 1}, false, kBicubic, "0"},
    {"box alone", {20000, 100, 200, 1}, false, "kernel_boxFilterCL", "0"},
    // The taps of every column: as wide as an image may be, and a column more.
    {"every column of the widest image", {16384, 5, 16000, 4}, false, kBicubic, "0"},
    {"every column of a wider frame",
     {16385, 5, 16000, 4},
     false,
     kBicubic,
     "-5 Resize needs an OpenCL image 16385 wide, and the device's are at most 16384"},
    // Tall pictures go through the device in stripes.
    {"crop of a tall frame", {4, 16385, 2, 2, 0, 1, 1}, false, kBicubic, "0"},
    {"crop of a tall frame enlarged", {3, 18669, 4, 309, 0, 1, 1}, false, kBicubic, "0"},
    // Developments into rasters wider and taller than an image, with bars beside the picture.
    {"development into a wide raster", {96, 64, 17000, 12}, true, kBicubic, "0"},
    {"development into a tall raster", {96, 64, 8, 17000}, true, kBicubic, "0"},
};

template <class AnyHost, class Control>
void expectSameAnswers(const Request<Control>& request, const char* outcome, AnyHost& started)
{
    AnyHost asked;
    PlexaAttribute2 attribute{};
    EXPECT_EQ(asked.outcome(asked.getAttribute(request, attribute)), outcome);
    EXPECT_EQ(started.outcome(started.initialize(request)), outcome);
}

/// `getAttribute` and `initialize` agree on each device, and what is set up gives the CPU's picture of each input,
/// but for how far the device may place a rescaled pixel from where the CPU does: `ranges` are those of the pictures
/// that the rescale takes, and `extent` the largest source position.
template <class AnyHost, class Control, class Case>
void expectDevicesAgree(const Case& c, const Request<Control>& request, const std::vector<Picture>& inputs,
                        const std::vector<double>& ranges, double extent)
{
    AnyHost cpu, device;
    expectSameAnswers(request, "0", cpu);
    expectSameAnswers(request.onDevice(), c.deviceOutcome, device);
    if (!device->isInitialized())
        return;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Picture expected = cpu.adjust(inputs[i]);
        const ClSpy spy;
        EXPECT_LE(maxDifference<float>(device.adjust(inputs[i]), expected),
                  1e-4 + devicePositionAllowance(ranges[i], extent));
        EXPECT_GT(spy.launches(c.deviceKernel), 0u);
    }
}

/// The ranges of float pictures, which a rescale takes as they are.
std::vector<double> rangesOf(const std::vector<Picture>& pictures)
{
    std::vector<double> ranges;
    for (const Picture& picture : pictures)
        ranges.push_back(sampleRange(picture));
    return ranges;
}

/// The ranges of the CPU's developments of `frames` at their own size, which a rescale of them takes.
std::vector<double> developedRanges(const std::vector<Picture>& frames, DevelopRequest request)
{
    request.control.output_resolution = OUTPUT_REZ_FULL;
    request.resizer = {};
    Developer developer(request);
    std::vector<double> ranges;
    for (const Picture& frame : frames)
        ranges.push_back(sampleRange(developer.adjust(frame)));
    return ranges;
}

/// A flat picture, which shows a drift that noise hides, and a noisy one.
std::vector<Picture> flatAndNoisy(uint32_t width, uint32_t height)
{
    std::vector<Picture> pictures(2, Picture(VideoFormat::RgbF32, width, height));
    pictures[0].fill<float>([](auto...) { return 0.625; });
    pictures[1].fillWithNoise<float>(-0.25, 1.25);
    return pictures;
}

/// The same for a frame of the one type that can have any size.
std::vector<Picture> flatAndNoisyFrames(uint32_t width, uint32_t height)
{
    return {Picture(encodeFlat(yt41(width, height), 1500, 2500, 3500).bytes),
            Picture(encodeNoisy(yt41(width, height)).bytes)};
}

TEST(WidePictures, BothDevicesAnswerAlikeAndDevelopTheSamePicture)
{
    for (const WideCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const PlexaControlResizer& resizer = c.resizer;
        const double extent = std::max(resizer.input_width, resizer.input_height);
        if (c.develops) {
            DevelopRequest request = yt41Request(resizer.input_width, resizer.input_height, OUTPUT_REZ_FREE);
            request.resizer = resizer;
            request.color = cameraColor(COLOR_FORMAT_RGB_F32);
            const std::vector<Picture> frames = flatAndNoisyFrames(resizer.input_width, resizer.input_height);
            expectDevicesAgree<Developer>(c, request, frames, developedRanges(frames, request), extent);
        } else {
            AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
            request.resizer = resizer;
            const std::vector<Picture> pictures = flatAndNoisy(resizer.input_width, resizer.input_height);
            expectDevicesAgree<Adjuster>(c, request, pictures, rangesOf(pictures), extent);
        }
    }
}

/// Stripes enlarged by the process mode can need images taller than the device takes: the packed image of a rescale,
/// and the demosaic's own. They are refused when asked about, and the largest that fit develop the CPU's picture.
/// Devices differ in the images they take, so each case is asked of the test device with its own limits, and with
/// images faked to be half as high.
TEST(WidePictures, StripesTallerThanAnImageAreRefusedWhenAskedAbout)
{
    const struct TallCase {
        const char* name;
        uint32_t linesShift;
        uint32_t quality; ///< Of a development of a YT41 frame of 96 x 1300; else a tall rescale.
        const char* deviceKernel;
        Size image;          ///< That the device needs.
        const char* refusal; ///< Given the image's size and then the device's largest.
    } cases[] = {
        {"rescale",
         4,
         UINT32_MAX,
         kBicubic,
         {41, 12306},
         "-5 BufferManager(3): An OpenCL image of %u x %u is larger than the device's %u x %u"},
        {"rescale",
         5,
         UINT32_MAX,
         kBicubic,
         {41, 24594},
         "-5 BufferManager(3): An OpenCL image of %u x %u is larger than the device's %u x %u"},
        {"standard demosaic",
         6,
         DEBAYER_STANDARD_QUALITY,
         "DBRaw_KB7_RB_Kernel",
         {48, 8196},
         "-5 GpuFullDebayer: Stripes of 16384 rows need an OpenCL image of %u x %u, larger than the device's %u x %u"},
        {"standard demosaic",
         7,
         DEBAYER_STANDARD_QUALITY,
         "DBRaw_KB7_RB_Kernel",
         {48, 16388},
         "-5 GpuFullDebayer: Stripes of 32768 rows need an OpenCL image of %u x %u, larger than the device's %u x %u"},
        {"high-quality demosaic",
         5,
         DEBAYER_HIGH_QUALITY,
         "DBRaw_KB7_HQ_Output_Kernel",
         {96, 8200},
         "-5 GpuFullDebayer: Stripes of 8192 rows need an OpenCL image of %u x %u, larger than the device's %u x %u"},
        {"high-quality demosaic",
         6,
         DEBAYER_HIGH_QUALITY,
         "DBRaw_KB7_HQ_Output_Kernel",
         {96, 16392},
         "-5 GpuFullDebayer: Stripes of 16384 rows need an OpenCL image of %u x %u, larger than the device's %u x %u"},
    };
    size_t width = 0, height = 0;
    ASSERT_EQ(getDeviceInfo(testDevice().device, CL_DEVICE_IMAGE2D_MAX_WIDTH, width) |
                  getDeviceInfo(testDevice().device, CL_DEVICE_IMAGE2D_MAX_HEIGHT, height),
              CL_SUCCESS);
    const Size own{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    for (const uint32_t largestHeight : {own.height, own.height / 2}) {
        std::optional<FakeDeviceInfo> faked;
        if (largestHeight != own.height)
            faked.emplace(CL_DEVICE_IMAGE2D_MAX_HEIGHT, cl_ulong{largestHeight});
        for (const TallCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " with stripes shifted by " << c.linesShift
                                            << " on a device of images up to " << own.width << " x " << largestHeight);
            char refusal[160];
            std::snprintf(refusal, sizeof refusal, c.refusal, c.image.width, c.image.height, own.width, largestHeight);
            const struct {
                const char *deviceKernel, *deviceOutcome;
            } expected{c.deviceKernel, Size{own.width, largestHeight}.covers(c.image) ? "0" : refusal};

            const uint32_t processMode = PROCESS_MODE_NATIVE | c.linesShift << 24;
            if (c.quality != UINT32_MAX) {
                DevelopRequest request = yt41Request(96, 1300);
                request.control.process_mode = processMode;
                request.control.debayer_quality = c.quality;
                const std::vector<Picture> frames = flatAndNoisyFrames(96, 1300);
                expectDevicesAgree<Developer>(expected, request, frames, developedRanges(frames, request), 1300);
            } else {
                AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
                request.control.process_mode = processMode;
                request.resizer = PlexaControlResizer{41, 40001, 20, 20000};
                const std::vector<Picture> pictures = flatAndNoisy(41, 40001);
                expectDevicesAgree<Adjuster>(expected, request, pictures, rangesOf(pictures), 40001);
            }
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
