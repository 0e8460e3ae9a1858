// Pictures wider than a device's images. The device packs only the columns that a resize reaches into an image, and
// a resize that reaches more than the device's images hold is refused as soon as it is asked about.
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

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

/// `getAttribute` and `initialize` agree on each device, and what is set up gives the CPU's picture.
template <class AnyHost, class Control, class Input>
void expectDevicesAgree(const WideCase& c, const Request<Control>& request, const Input& input)
{
    AnyHost cpu;
    expectSameAnswers(request, "0", cpu);
    const Picture expected = cpu.adjust(input);

    AnyHost device;
    expectSameAnswers(request.onDevice(), c.deviceOutcome, device);
    if (!device->isInitialized())
        return;
    const ClSpy spy;
    EXPECT_LE(maxDifference<float>(device.adjust(input), expected), 1e-4);
    EXPECT_GT(spy.launches(c.deviceKernel), 0u);
}

TEST(WidePictures, BothDevicesAnswerAlikeAndDevelopTheSamePicture)
{
    for (const WideCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const PlexaControlResizer& resizer = c.resizer;
        if (c.develops) {
            DevelopRequest request = yt41Request(resizer.input_width, resizer.input_height, OUTPUT_REZ_FREE);
            request.resizer = resizer;
            request.color = cameraColor(COLOR_FORMAT_RGB_F32);
            const EncodedFrame frame = encodeNoisy(yt41(resizer.input_width, resizer.input_height));
            expectDevicesAgree<Developer>(c, request, Picture(frame.bytes));
        } else {
            AdjustRequest request = adjustRequest(1, 1, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
            request.resizer = resizer;
            Picture input(VideoFormat::RgbF32, resizer.input_width, resizer.input_height);
            expectDevicesAgree<Adjuster>(c, request, input.fillWithNoise<float>(-0.25, 1.25));
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
