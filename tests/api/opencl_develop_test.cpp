// A development on a device gives the picture that the CPU gives.
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <gmock/gmock.h>

namespace talvo_plexa::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;

// The bits of process_mode from 16 up force a debayer variant on the device: 1 << 16 makes a case
// below run DBRaw_KA9_Kernel where the same settings without it run oclTest001, and 4 << 16 picks
// the simple debayer.
constexpr uint32_t kVariantShift = 16;

/// The device and the CPU agree to these at every pixel.
double toleranceAt(DEBAYER_QUALITY quality)
{
    return quality == DEBAYER_HIGH_QUALITY ? 2.5e-4 : 1e-4;
}

/// Into the kind of memory that the request names.
Picture develop(Developer& developer, const DevelopRequest& request, const EncodedFrame& frame)
{
    const uint32_t type = request.control.output_buffer_type;
    if (type == BUFFER_TYPE_HOST)
        return developer.develop(frame.bytes);
    // A device picture starts from the blank output, is filled by run() and is then copied back,
    // so that one comparison serves all kinds of memory. Any type but host and image ends up in a
    // buffer.
    DevicePicture output(developer.blankOutput(),
                         type == BUFFER_TYPE_GPU_IMAGE ? BufferType::ClImage : BufferType::ClBuffer);
    // EXPECT rather than ASSERT, which GoogleTest allows only in functions that return void.
    EXPECT_EQ(developer.run(Picture(frame.bytes), output), RESULT_OK) << developer.error();
    return output.download();
}

TEST(DevelopOnOpenCL, SingleBayerMatchesTheCpuFrameAfterFrameIntoEveryKindOfMemory)
{
    constexpr uint32_t kWidth = 96, kHeight = 1300; // More stripes than any ring has buffers.
    // Two seeds give two different frames. They run in the order 0, 1, 0, so anything left over
    // from the frame before would show as a difference.
    const EncodedFrame frames[] = {encodeNoisy(yt41(kWidth, kHeight), 1), encodeNoisy(yt41(kWidth, kHeight), 2)};
    for (const auto& [quality, kernel] : {std::pair{DEBAYER_STANDARD_QUALITY, "DBRaw_KB7_RB_Kernel"},
                                          {DEBAYER_HIGH_QUALITY, "DBRaw_KB7_HQ_Output_Kernel"}}) {
        DevelopRequest request = yt41Request(kWidth, kHeight);
        request.control.debayer_quality = quality;
        request.color = cameraColor(COLOR_FORMAT_BGRA_F32);
        Developer cpu(request);
        // The CPU pictures are made once and serve all six device setups, two overlap modes times
        // three kinds of memory.
        const Picture expected[] = {cpu.develop(frames[0].bytes), cpu.develop(frames[1].bytes)};

        for (const uint32_t overlap : {0u, uint32_t{PROCESS_MODE_NO_OVERLAP}}) {
            for (const BUFFER_TYPE type : {BUFFER_TYPE_HOST, BUFFER_TYPE_GPU_BUFFER, BUFFER_TYPE_GPU_IMAGE}) {
                SCOPED_TRACE(testing::Message() << kernel << ", mode " << overlap << ", memory " << type);
                DevelopRequest onDevice = request.onDevice();
                onDevice.control.process_mode |= overlap;
                onDevice.control.output_buffer_type = type;
                Developer device(onDevice);
                // Created after the device is set up, so only the launches of the three frames
                // count: six of the named kernel for each, 18 in all, in either overlap mode and
                // into any memory.
                const ClSpy spy;
                for (const int i : {0, 1, 0})
                    EXPECT_LE(maxDifference<float>(develop(device, onDevice, frames[i]), expected[i]),
                              toleranceAt(quality));
                EXPECT_EQ(spy.launches(kernel), 3 * 6u);
            }
        }
    }
}

// One setup of the device, and the kernel that proves it took the intended path. `switches` is
// or-ed into process_mode and `memory` names the output, both for the device alone; `frames`
// counts the noisy frames, with seeds from 0 up.
struct DeviceCase {
    const char* name;
    BITSTREAM_GROUP group;
    ImageSizeInfo size;
    uint32_t type;
    OUTPUT_RESOLUTION resolution;
    DEBAYER_QUALITY quality;
    uint32_t switches;
    BUFFER_TYPE memory;
    uint32_t frames;
    const char* kernel;
};

// GoogleTest's PrintToStringParamName() names the test after this text, so each name must be
// unique and hold only letters, digits or underscores.
void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

class DevelopLargeFramesOnOpenCL : public testing::TestWithParam<DeviceCase> {};

// These mosaics are large, so the cases share the settings among them.
TEST_P(DevelopLargeFramesOnOpenCL, MatchesTheCpu)
{
    const DeviceCase& c = GetParam();
    DevelopRequest request = developRequest(c.group, c.size, c.resolution);
    request.control.debayer_quality = c.quality;
    // Copied after the quality is set, so that both sides debayer alike. The switches and the kind
    // of memory that follow go to the device only.
    DevelopRequest onDevice = request.onDevice();
    onDevice.control.process_mode |= c.switches;
    onDevice.control.output_buffer_type = c.memory;

    Developer cpu(request), device(onDevice);
    const ClSpy spy;
    for (uint32_t seed = 0; seed < c.frames; ++seed) {
        const EncodedFrame frame = encodeNoisy({c.type}, seed);
        EXPECT_LE(maxDifference<float>(develop(device, onDevice, frame), cpu.develop(frame.bytes)),
                  toleranceAt(c.quality));
    }
    // A picture within tolerance could also come from another kernel, so the expected one must
    // have run.
    EXPECT_GT(spy.launches(c.kernel), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Debayer, DevelopLargeFramesOnOpenCL,
    testing::Values(DeviceCase{"Standard", BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_4KP,
                               DEBAYER_STANDARD_QUALITY, 0, BUFFER_TYPE_HOST, 2, "oclTest001"},
                    DeviceCase{"HighQuality", BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_4KP,
                               DEBAYER_HIGH_QUALITY, PROCESS_MODE_NO_OVERLAP, BUFFER_TYPE_GPU_BUFFER, 1,
                               "DBRaw_DLMMSE_MakeRB_kernel"},
                    DeviceCase{"DoubleResolution", BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_6K,
                               DEBAYER_STANDARD_QUALITY, 0, BUFFER_TYPE_HOST, 1, "DBRaw_8k_Proc2_kernel"},
                    DeviceCase{"ForcedFull", BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_4KP,
                               DEBAYER_STANDARD_QUALITY, 1 << kVariantShift, BUFFER_TYPE_HOST, 1, "DBRaw_KA9_Kernel"},
                    DeviceCase{"SingleBayerStandard", BITSTREAM_KB7_RAW, k4KSize, KB7RAW_BITSTREAM, OUTPUT_REZ_4KP,
                               DEBAYER_STANDARD_QUALITY, 0, BUFFER_TYPE_HOST, 1, "DBRaw_KB7_RB_Kernel"},
                    DeviceCase{"SingleBayerHighQuality", BITSTREAM_KB7_RAW, k4KSize, KB7RAW_BITSTREAM, OUTPUT_REZ_4KP,
                               DEBAYER_HIGH_QUALITY, 0, BUFFER_TYPE_HOST, 1, "DBRaw_KB7_HQ_Output_Kernel"}),
    testing::PrintToStringParamName());

// The device starts from taller stripes than the CPU, so a shift of the stripe height can make them taller than the
// whole frame there while the CPU's still fit. The frame is then one stripe, as it is on the CPU with a larger shift.
TEST(DevelopOnOpenCL, StripesTallerThanTheFrameGiveTheCpuPicture)
{
    // process_mode holds the stripe shift from bit 24 up: a shift of 2 adds 0x02000000. The mode
    // is assigned afresh for each shift, so one does not add to the next.
    constexpr uint32_t kStripeShift = 24;
    const struct {
        BITSTREAM_GROUP group;
        ImageSizeInfo size;
        uint32_t type;
        OUTPUT_RESOLUTION resolution;
        std::initializer_list<uint32_t> shifts;
    } cases[] = {
        {BITSTREAM_KD2, k2KSize, KD2RAW_BITSTREAM_2K, OUTPUT_REZ_QUATER, {2, 3, 4}},
        // The tallest frames have as many slices as a call may take, which leaves none for a look ahead.
        {BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_SIXTEENTH, {1, 3}},
        {BITSTREAM_KA9, kKa9Size, KA9RAW_BITSTREAM, OUTPUT_REZ_FULL, {4, 6}},
    };
    for (const auto& c : cases) {
        DevelopRequest request = developRequest(c.group, c.size, c.resolution);
        const EncodedFrame frame = encodeNoisy({c.type}, 1);
        // Developed before process_mode gets a shift. The CPU must reproduce it exactly at each
        // listed shift, while the device may differ from the CPU by 1e-4.
        const Picture unshifted = Developer(request).develop(frame.bytes);
        for (const uint32_t shift : c.shifts) {
            SCOPED_TRACE(testing::Message() << "group " << c.group << " to " << c.resolution << ", shift " << shift);
            request.control.process_mode = PROCESS_MODE_NATIVE | shift << kStripeShift;
            testing::internal::CaptureStderr(); // The stripe height announces itself.
            Developer cpu, device;
            const std::string cpuAnswer = cpu.outcome(cpu.initialize(request));
            const std::string deviceAnswer = device.outcome(device.initialize(request.onDevice()));
            // Ends the capture before the first ASSERT, which leaves the test at once and would
            // leave stderr captured for the tests after it.
            testing::internal::GetCapturedStderr();
            ASSERT_EQ(deviceAnswer, "0");
            ASSERT_EQ(cpuAnswer, "0");

            const Picture expected = cpu.develop(frame.bytes);
            EXPECT_EQ(maxDifference<float>(expected, unshifted), 0);
            const ClSpy spy;
            EXPECT_LE(maxDifference<float>(device.develop(frame.bytes), expected), 1e-4);
            EXPECT_GT(spy.launches(), 0u);
        }
    }
}

TEST(DevelopOnOpenCL, AForcedSimpleDebayerKeepsAFlatColourAndBothProfilesAppear)
{
    DevelopRequest request = developRequest(BITSTREAM_KB7_RAW, k4KSize, OUTPUT_REZ_4KP).onDevice();
    request.control.process_mode |= 4 << kVariantShift;

    // The capture starts before initialize() and ends after deinitialize(), so that it holds the
    // kernel's banner, the OpenCL profile and the frame report, whichever step prints them. Both
    // profiles are switched on before initialize(), where the OpenCL switch takes effect.
    testing::internal::CaptureStderr();
    Developer developer;
    developer->enableProfile();
    developer->enableClProfile();
    EXPECT_EQ(developer.initialize(request), RESULT_OK);
    const Picture picture = developer.develop(encodeFlat({KB7RAW_BITSTREAM}, 1000, 2000, 3000).bytes);
    developer->deinitialize();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                AllOf(HasSubstr("==== kernel_simple_debayer_single, b_full_threads 1, local_work_size 64 ====\n"),
                      HasSubstr("OpenCL profile result"), HasSubstr("Total frames 1\n"),
                      HasSubstr(" SimpleDebayer\t")));

    Picture expected = developer.blankOutput();
    // Maps code 512 to 0 and 6023 to 1. The planes hold 1000, 2000 and 3000, which gives about
    // 0.0886, 0.2700 and 0.4515.
    expected.fill<float>([](uint32_t p, uint32_t, uint32_t) { return (1000.0 * (p + 1) - 512) / (6023 - 512); });
    EXPECT_LT(maxDifference<float>(picture, expected), 1e-6);
}

} // namespace
} // namespace talvo_plexa::test
