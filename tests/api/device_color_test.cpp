// An OpenCL device against the CPU, and 4:2:2 output on both, wherever the caller keeps its pictures.
#include "control/one_of.h"
#include "tests/api/public_look.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

/// Three stripes on a device. The last one is short, and at most widths no whole number of four-pixel groups.
constexpr uint32_t kTall = 541;

/// Through `adjuster`, with each picture in the memory that its request names.
Picture adjustIn(Adjuster& adjuster, const AdjustRequest& request, const Picture& input)
{
    // Generic because the source is either a host picture or a device one. The choice of output
    // memory is thus written once for both.
    const auto adjustFrom = [&](const auto& source) {
        if (request.control.output_buffer_type == BUFFER_TYPE_HOST)
            return adjuster.adjust(source);
        // The output starts as a blank picture placed in the requested kind of memory, and is
        // downloaded after the run so that callers compare host pictures only. A failed run is
        // recorded here, and the picture is still returned.
        DevicePicture output(adjuster.blankOutput(), BufferType{request.control.output_buffer_type});
        EXPECT_EQ(adjuster.run(source, output), RESULT_OK) << adjuster.error();
        return output.download();
    };
    // Any input type other than host memory is served by a default DevicePicture, which suits the
    // requests of onDeviceIn: they name no input memory but the host's and a GPU buffer.
    return request.control.input_buffer_type == BUFFER_TYPE_HOST ? adjustFrom(input) : adjustFrom(DevicePicture(input));
}

// Moves a request to the device and picks the input's memory from the output's. Host output goes
// with host input, and both a buffer and an image as output go with a buffer as input. The
// caller's request is unchanged, so it can still serve the CPU's side of a comparison.
AdjustRequest onDeviceIn(const AdjustRequest& request, BUFFER_TYPE output)
{
    AdjustRequest placed = request.onDevice();
    placed.control.input_buffer_type = output == BUFFER_TYPE_HOST ? BUFFER_TYPE_HOST : BUFFER_TYPE_GPU_BUFFER;
    placed.control.output_buffer_type = output;
    return placed;
}

/// Over the first `width` columns. A float counts as a 16-bit code.
double maxCodeDifference(const Picture& a, const Picture& b, uint32_t width)
{
    // Scales floats so that one limit serves all formats: a difference of 1 / 65535 counts as 1.0.
    // Only the format of `a` is looked at, so both pictures must share it.
    const double codesPerUnit = a.format() == VideoFormat::RgbF32 || a.format() == VideoFormat::BgraF32 ? 65535 : 1;
    double largest = 0;
    for (uint32_t y = 0; y < a.height(); ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Triple first = getSamples(a, x, y), second = getSamples(b, x, y);
            for (int c = 0; c < 3; ++c) {
                const double difference = std::abs(first[c] - second[c]) * codesPerUnit;
                // std::max would drop a NaN, since every comparison with it is false, and a broken
                // sample would pass unnoticed. Infinity exceeds any limit and stays the largest to
                // the end.
                largest = std::isnan(difference) ? INFINITY : std::max(largest, difference);
            }
        }
    }
    return largest;
}

TEST(OpenCLAdjustment, AgreesWithTheCpuWithinOneCode)
{
    const struct {
        COLOR_FORMAT input, output;
        uint32_t width;
    } cases[] = {
        {COLOR_FORMAT_RGB_U16, COLOR_FORMAT_BGRA_F32, 37},
        {COLOR_FORMAT_RGB_U16, COLOR_FORMAT_R210, 64},
        {COLOR_FORMAT_RGB_F32, COLOR_FORMAT_YUV444_U16, 20},
        {COLOR_FORMAT_YUV422_U16_SEMIPLANAR, COLOR_FORMAT_BGRA_U8, 18},
        {COLOR_FORMAT_V210, COLOR_FORMAT_BGRA_U8, 52}, // Rows padded to 96 pixels.
    };
    const PublicLook look;
    for (const auto& [from, to, width] : cases) {
        AdjustRequest request = look.request(width, kTall, from, to);
        // Turns the picture both ways, so the stripes and the columns of the device's output have
        // to be placed from the far ends.
        request.control.output_origin = ORIGIN_BOTTOM_RIGHT;
        const Picture input = noisePicture(toVideoFormat(from), width, kTall);
        const Picture expected = Adjuster(request).adjust(input);

        for (const BUFFER_TYPE memory : {BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER, BUFFER_TYPE_GPU_IMAGE}) {
            // An image is tried only as BGRA float output; the other formats go through host
            // memory and a buffer.
            if (memory == BUFFER_TYPE_GPU_IMAGE && to != COLOR_FORMAT_BGRA_F32)
                continue;
            SCOPED_TRACE(testing::Message() << "format " << from << " to " << to << " in memory " << memory);
            const AdjustRequest placed = onDeviceIn(request, memory);
            Adjuster adjuster(placed);
            const ClSpy spy;
            EXPECT_LE(maxCodeDifference(adjustIn(adjuster, placed, input), expected, width), 1.0);
            // One launch at least for each of the three stripes. Without this check, a picture
            // made on the CPU would agree perfectly and hide that the device did nothing.
            EXPECT_GE(spy.launches("kernel_color_conv"), 3u);
        }
    }
}

/// The largest magnitude of a float picture, and how far its samples spread in each plane.
struct Extent {
    double largest = 0, spread = 0;
};

// The spread is measured from the top left sample of each plane, not between the smallest and the
// largest: samples 2, 1 and 4 give 2. It is zero for a plane whose samples are all equal, which is
// what the flat pictures are tested for.
Extent measure(const Picture& picture)
{
    Extent extent;
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        const float first = picture.row<float>(p, 0)[0];
        for (uint32_t y = 0; y < picture.height(p); ++y) {
            for (uint32_t x = 0; x < picture.width(p); ++x) {
                const float sample = picture.row<float>(p, y)[x];
                extent.largest = std::max(extent.largest, double{std::abs(sample)});
                extent.spread = std::max(extent.spread, double{std::abs(sample - first)});
            }
        }
    }
    return extent;
}

/// The same sample everywhere in each plane; for v210 and R10K the same code in every field of a word.
Picture flatPicture(VideoFormat format, uint32_t width, uint32_t height)
{
    Picture picture(format, width, height);
    // These two pack three ten-bit fields into a 32-bit word, so they are filled by words. The
    // other formats are filled by 16-bit samples, with a value chosen by plane.
    if (format == VideoFormat::V210 || format == VideoFormat::R10k)
        return picture.fill<uint32_t>([](auto...) { return 700u | 700u << 10 | 700u << 20; });
    // Both chroma planes of the semi-planar format are its one plane of interleaved chroma.
    const uint32_t lastChroma = format == VideoFormat::Yuv422U16SemiPlanar ? 0x81C0 : 0x6940;
    return picture.fill<uint16_t>([&](uint32_t plane, auto...) {
        return std::array{0x9A40u, 0x81C0u, lastChroma}[plane];
    });
}

TEST(OpenCLAdjustment, GradingInputsAtAnyLevelsGiveTheCpusPicture)
{
    const COLOR_FORMAT inputs[] = {COLOR_FORMAT_RGB_U16, COLOR_FORMAT_YUV422_U16, COLOR_FORMAT_YUV422_U16_SEMIPLANAR,
                                   COLOR_FORMAT_V210,    COLOR_FORMAT_AYUV_U16,   COLOR_FORMAT_R10K,
                                   COLOR_FORMAT_ARGB_U16};
    // The pairs sit on both sides of the ten-bit limit, with white at 1023 and at 1024, and reach
    // up to the full 16-bit range.
    const std::pair<uint32_t, uint32_t> levels[] = {{0, 255},  {16, 235}, {0, 256},      {64, 940},
                                                    {0, 1023}, {0, 1024}, {4096, 60160}, {0, 65535}};
    constexpr uint32_t kWidth = 96, kHeight = 8;
    for (const COLOR_FORMAT input : inputs) {
        for (const auto& [black, white] : levels) {
            SCOPED_TRACE(testing::Message() << "format " << input << ", levels " << black << " to " << white);
            AdjustRequest request = adjustRequest(kWidth, kHeight, input, COLOR_FORMAT_RGB_F32);
            request.color->in_black = black;
            request.color->in_white = white;
            Adjuster cpu, device;
            const std::string answer = cpu.outcome(cpu.initialize(request));
            // The device must accept or refuse the levels just as the CPU does, with the same code
            // and the same message.
            ASSERT_EQ(device.outcome(device.initialize(request.onDevice())), answer);
            // Only ARGB takes levels beyond ten bits, on its video scale.
            const bool tenBits = isOneOf(input, COLOR_FORMAT_V210, COLOR_FORMAT_AYUV_U16, COLOR_FORMAT_R10K);
            // Refusal is expected exactly when a ten-bit input gets a white above 1023. V210 with
            // 0 to 1023 passes and with 0 to 1024 does not, while RGB and ARGB pass even with 0 to
            // 65535.
            EXPECT_EQ(answer == "0", !tenBits || white <= 1023) << answer;
            if (answer != "0")
                continue;

            const VideoFormat format = toVideoFormat(input);
            for (const Picture& picture :
                 {noisePicture(format, kWidth, kHeight), flatPicture(format, kWidth, kHeight)}) {
                const Picture expected = cpu.adjust(picture);
                const ClSpy spy;
                const Picture developed = device.adjust(picture);
                EXPECT_GE(spy.launches("kernel_color_conv"), 1u);
                // The size of the floats depends on the levels, so the limit follows the expected
                // picture: a largest value of 200 allows a difference of 0.02.
                EXPECT_LE(maxDifference<float>(developed, expected), 1e-4 * measure(expected).largest);
            }
            // Exactly zero, with no tolerance: equal input samples must give equal output at every
            // position, whichever part of the row or the vector they are computed in.
            EXPECT_EQ(measure(device.adjust(flatPicture(format, kWidth, kHeight))).spread, 0.0);
        }
    }
}

TEST(OpenCLDevelopment, AgreesWithTheCpuAlsoAfterThePixelKernelIsForbidden)
{
    // At half size the decoder delivers RGB, so the devices' different demosaicing plays no part.
    const EncodedFrame frame = encodeNoisy(yt41(96, 64));
    DevelopRequest request = yt41Request(96, 64, OUTPUT_REZ_HALF);
    request.control.output_format = OUTPUT_FORMAT_RGB_U16_PACKED;
    request.control.process_mode = PROCESS_MODE_MATRIX;
    const Picture expected = Developer(request).develop(frame.bytes);

    Developer developer(request.onDevice());
    const ClSpy spy;
    EXPECT_LE(maxDifference<uint16_t>(developer.develop(frame.bytes), expected), 1.0);
    // The mode changes on the running developer, between two frames and without a new
    // initialisation. The matrix flag is repeated because the call passes the whole mode.
    ASSERT_EQ(developer->setProcessMode(PROCESS_MODE_MATRIX | PROCESS_MODE_NO_PIXEL_KERNEL), RESULT_OK);
    EXPECT_LE(maxDifference<uint16_t>(developer.develop(frame.bytes), expected), 1.0);
    // One launch for each frame. The second frame must therefore still go through this kernel, and
    // not only give a matching picture by some other way.
    EXPECT_EQ(spy.launches("kernel_color_conv"), 2u);
}

TEST(OpenCLYuv422Output, TallFramesInARowAgreeWithTheCpu)
{
    for (const COLOR_FORMAT format : {COLOR_FORMAT_YUV422_U16, COLOR_FORMAT_V210}) {
        // At widths 1 and 7 the last chroma pair has only one pixel. For v210, 48 pixels fill a
        // row without padding, and 50 run just past that.
        for (const uint32_t width : {1, 7, 48, 50}) {
            const AdjustRequest request = adjustRequest(width, kTall, COLOR_FORMAT_RGB_F32, format);
            Adjuster cpu(request);
            for (const BUFFER_TYPE memory : {BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER}) {
                SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width << ", memory " << memory);
                const AdjustRequest placed = onDeviceIn(request, memory);
                Adjuster device(placed);
                const ClSpy spy;
                // The frame number seeds the noise, so each frame differs and a remnant of the one
                // before, in any of the stripes, would show as a difference.
                for (uint32_t frame = 0; frame < 3; ++frame) {
                    Picture input(VideoFormat::RgbF32, width, kTall);
                    input.fillWithNoise<float>(0, 1, frame);
                    EXPECT_LE(maxCodeDifference(adjustIn(device, placed, input), cpu.adjust(input), width), 1.0);
                }
                // Launches beyond those of the colour kernel show that other kernels ran on the
                // device as well.
                EXPECT_GT(spy.launches(), spy.launches("kernel_color_conv"));
            }
        }
    }
}

/// Whether two v210 pictures hold the same bits in their rows' padding: in the fields after their first `width` pixels,
/// and in the two bits above the fields of every word.
testing::AssertionResult haveSamePadding(const Picture& a, const Picture& b, uint32_t width)
{
    // An odd last pixel still takes three fields, Cb Y Cr. Width 13 uses 2 * 13 + 1 = 27 fields,
    // so padding begins with word 9; width 52 uses 104, so it begins with the last field of word
    // 34.
    const uint32_t firstField = 2 * width + width % 2; // The fields of a line run Cb Y Cr Y.
    for (uint32_t y = 0; y < a.height(); ++y) {
        for (uint32_t word = 0; word < a.lineBytes() / 4; ++word) {
            // The two bits above the fields are compared in every word, also in those full of
            // pixels. Each field past the pixels then adds its ten bits: in word 34 at width 52
            // the mask becomes 0xFFF00000.
            uint32_t padding = 0xC000'0000;
            for (uint32_t field = 0; field < 3; ++field)
                padding |= 3 * word + field >= firstField ? 1023u << 10 * field : 0;
            const uint32_t first = a.row<uint32_t>(0, y)[word], second = b.row<uint32_t>(0, y)[word];
            if (((first ^ second) & padding) != 0)
                return testing::AssertionFailure()
                       << "word " << word << " of row " << y << " is " << first << ", not " << second;
        }
    }
    return testing::AssertionSuccess();
}

TEST(OpenCLV210Output, FillsThePaddingOfItsRowsAsTheCpuDoes)
{
    // The second case has a letterbox, which the colour stage paints before the rows are packed.
    for (const auto& [width, outputHeight] : {std::pair{13u, 8u}, {52u, 16u}}) {
        AdjustRequest request = adjustRequest(width, 8, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_V210);
        // Height 8 is the input's own and leaves no bars; height 16 leaves rows to be painted
        // above and below the picture.
        request.resizer->output_height = outputHeight;
        Picture input(VideoFormat::RgbF32, width, 8);
        input.fillWithNoise<float>(0, 1);
        const Picture expected = Adjuster(request).adjust(input);
        for (const BUFFER_TYPE memory : {BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER}) {
            SCOPED_TRACE(testing::Message()
                         << "width " << width << ", height " << outputHeight << ", memory " << memory);
            const AdjustRequest placed = onDeviceIn(request, memory);
            Adjuster device(placed);
            const ClSpy spy;
            const Picture packed = adjustIn(device, placed, input);
            // Padding must match bit for bit, whereas the pixels, checked next, may be one code
            // off. Hence the two separate checks.
            EXPECT_TRUE(haveSamePadding(packed, expected, width));
            EXPECT_LE(maxCodeDifference(packed, expected, width), 1.0);
            // Names the packing kernel, so that the padding compared above is known to come from a
            // run in which the device packed rows itself.
            EXPECT_GE(spy.launches("yuv422_conv_v210_ex"), 1u);
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
