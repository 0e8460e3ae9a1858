// Handles from creation to destruction, the older controls, and the profile reports.

#include "pipeline/cpu_features.h"
#include "tests/api/host.h"

#include <gmock/gmock.h>

#include <cstring>

namespace talvo_plexa::test {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Runs the action and returns what it wrote to stderr meanwhile. GoogleTest keeps one stderr
// capture at a time, so the action must not start another, and any result it returns is dropped.
template <class Action>
std::string standardErrorOf(Action action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

TEST(LifeCycle, AHandleServesOneConfigurationAfterAnother)
{
    const std::vector<uint8_t> frame = readTestData("yt41_v1_544x300.frame");
    const DevelopRequest full = yt41Request(544, 300), half = yt41Request(544, 300, OUTPUT_REZ_HALF);
    Developer host;
    EXPECT_EQ(host.error(), "");
    // outcome() puts the code and the last error text into one string, so one comparison checks
    // both. A call that succeeds gives "0".
    EXPECT_EQ(host.outcome(host->process(nullptr, nullptr)), "-6 Not initialized");
    EXPECT_EQ(host->setSharpness(0), -6);

    ASSERT_EQ(host.initialize(full), 0);
    // A successful initialize() does not clear the last error, so the text of the refused
    // process() is still there.
    EXPECT_EQ(host.error(), "Not initialized");
    // Refused because a configuration is in force. The picture below is still that of the
    // full-size request, which shows that the half-size one left no trace.
    EXPECT_EQ(host.outcome(host.initialize(half)), "-6 Already initialized");
    ASSERT_EQ(host->setKelvin(3200), 0);
    EXPECT_EQ(host.develop(frame), Developer(full).develop(frame));

    host->deinitialize();
    host->deinitialize();
    EXPECT_FALSE(host->isInitialized());

    // The frame's header matrix must reach the new chain too, although it has been seen before.
    ASSERT_EQ(host.initialize(half), 0);
    EXPECT_EQ(host.develop(frame), Developer(half).develop(frame));
}

TEST(LifeCycle, Sse2IsRequired)
{
    Developer host;
    // The limit is set after the handle exists, so the refusal comes from initialize() and not
    // from creation.
    const InstructionSetLimit limit(InstructionSet::Scalar);
    EXPECT_EQ(host.outcome(host.initialize(yt41Request(64, 64))), "-6 SSE2 instruction set required");
}

TEST(LifeCycle, TextsAreCutToTheCallersBuffer)
{
    const Owned<TalvoPlexa> plexa(createTalvoPlexa(), destroyTalvoPlexa);
    char text[32] = "untouched";
    // The length counts the terminating zero: 0 bytes leave the buffer alone, 4 bytes hold "1.0"
    // and its zero, and 32 bytes take all 15 characters.
    EXPECT_STREQ(plexa->getVersion(text, 0), "untouched");
    EXPECT_STREQ(plexa->getVersion(text, 4), "1.0");
    EXPECT_STREQ(plexa->getVersion(text, sizeof text), "1.0.0.01010_000");
    destroyTalvoPlexa(nullptr);
}

TEST(LifeCycle, EveryControlDescribesTheSameDevelopment)
{
    const std::vector<uint8_t> frame = readTestData("kb7_zelt_2k.frame");
    // KB7_ZELT_BITSTREAM_2K names group and size in one value, where other controls take
    // BITSTREAM_KB7_ZELT and k2KSize apart. Both forms must lead to the same picture. The controls
    // are filled by position, so the order of their fields matters.
    constexpr uint32_t kType = KB7_ZELT_BITSTREAM_2K, kSize = OUTPUT_REZ_EIGHTH, kOrigin = ORIGIN_TOP_RIGHT;
    constexpr uint32_t kFormat = OUTPUT_FORMAT_RGBA_U16_PACKED;
    Developer reference(DevelopRequest{{0, BITSTREAM_KB7_ZELT, k2KSize, kSize, 0, 0, 5500, 0, 0, kFormat, kOrigin}});
    const Picture expected = reference.develop(frame);

    const auto throughFacade = [&](const auto& control) {
        const auto plexa = makeHandle<TalvoPlexa>();
        Picture picture = reference.blankOutput();
        PlexaBuffer output = toPlexaBuffer(picture);
        EXPECT_EQ(plexa->initialize(&control), 0);
        EXPECT_EQ(plexa->develop(frame.data(), static_cast<unsigned>(frame.size()), &output), 0);
        return picture;
    };
    EXPECT_EQ(throughFacade(PlexaControl5{0, kType, kSize, 0, 0, 5500, 0, 0, kFormat, kOrigin}), expected);
    EXPECT_EQ(throughFacade(PlexaControl6{0, BITSTREAM_KB7_ZELT, k2KSize, kSize, 0, 0, 5500, 0, 0, kFormat, kOrigin}),
              expected);

    Host<TalvoPlexaInternal, PlexaControlEx> oldest(
        Request<PlexaControlEx>{{0, kType, kSize, 0, 0, 5500, UINT32_MAX, kFormat, kOrigin}});
    EXPECT_EQ(oldest.develop(frame), expected);
    Host<TalvoPlexaInternal, PlexaControlEx2> byType(
        Request<PlexaControlEx2>{{0, kType, kSize, 0, 0, 5500, 0, 0, kFormat, kOrigin}});
    EXPECT_EQ(byType.develop(frame), expected);
}

TEST(LifeCycle, OpenCLDeviceIsUsedIfSuitableAndElseTheCpu)
{
    ColorAdjControl control{.input_resolution = OUTPUT_REZ_QK, .output_resolution = OUTPUT_REZ_QK};
    std::memset(&control.device_mode, 2, 1); // Any byte but 0 is true.
    const PlexaControlColorConv color = plainColor(COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16);
    Adjuster host;
    PlexaAttribute attribute{};

    testDevice();
    EXPECT_EQ(host->getAttribute(&control, &color, &attribute), 0);
    EXPECT_GT(attribute.gpu_memory_usage, 0u);

    // With this vendor name the search for a device finds none, and the trailing -1 is OpenCL's
    // CL_DEVICE_NOT_FOUND. Naming the device in the control instead lets initialize() succeed, but
    // without a command queue: the work goes to the CPU.
    const FakeDeviceInfo vendor(CL_DEVICE_VENDOR, "Intel");
    EXPECT_EQ(host.outcome(host->initialize(&control, &color)), "-1 Failed to clGetDeviceIDs(): -1");
    control.opencl_device = testDevice().device;
    const ClSpy spy;
    EXPECT_EQ(host->initialize(&control, &color), 0);
    EXPECT_EQ(spy.calls("clCreateCommandQueue"), 0u);
}

TEST(LifeCycle, OpenCLFailureHalfwayThroughInitializeLeavesNothingBehind)
{
    const AdjustRequest request = adjustRequest(64, 8, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16).onDevice();
    Adjuster host;
    // Counts from before the failure, so that references taken by the half-built chain are seen.
    // The failure ends with its block, and the same handle must then initialize normally.
    const ClSpy spy;
    {
        const ClFailure failure("clCreateKernel");
        EXPECT_EQ(host.initialize(request), -1);
    }
    EXPECT_EQ(spy.leakedReferences(), 0);
    EXPECT_EQ(host.initialize(request), 0);
}

TEST(Profile, ReportComesAtDeinitializeOnly)
{
    const std::vector<uint8_t> frame = readTestData("yt41_v2_288x176.frame");
    std::optional<Developer> host(yt41Request(288, 176));
    host->develop(frame);
    // The frame developed before this call is not counted: the report says 2 frames, not 3.
    ASSERT_EQ((*host)->enableProfile(), 0);
    host->develop(frame);
    host->develop(frame);

    const std::string rule(48, '=');
    EXPECT_THAT(standardErrorOf([&] { (*host)->deinitialize(); }),
                AllOf(StartsWith("\n" + rule + "\n             version\t1.0.0.01010_000\n                  os\tLinux"),
                      ContainsRegex("host memory usage\t[0-9]+ \\([0-9]+\\.[0-9] MiB\\)\n"),
                      HasSubstr("    gpu memory usage\t0 (0.0 MiB)\n"
                                "         proess_mode\t0x000000ff\n"
                                "      bitstream_type\tYT41_ZELT_BITSTREAM\n"
                                "   output_resolution\tOUTPUT_REZ_FULL\n"
                                "     debayer_quality\tSQ\n"
                                "  white_balance_mode\tWB_MODE_PRESET\n"
                                "              kelvin\t5500\n"
                                "       output_format\t6\n"),
                      HasSubstr("  opencl device name\tnone\n      opencl_context\t(nil)\n\nTotal frames 2\n"),
                      HasSubstr("CpuDebayer\t"), EndsWith(rule + "\n\n")));

    // It stays enabled for the next configuration.
    ASSERT_EQ(host->initialize(yt41Request(288, 176)), 0);
    host->develop(frame);
    EXPECT_THAT(standardErrorOf([&] { (*host)->deinitialize(); }), HasSubstr("Total frames 1\n"));
    ASSERT_EQ(host->initialize(yt41Request(288, 176)), 0);
    // Destroying a handle that is still initialized, with the profile still enabled, prints
    // nothing. Only an explicit deinitialize() reports.
    EXPECT_EQ(standardErrorOf([&] { host.reset(); }), "");
}

TEST(Profile, OpenCLEventsFollowTheSwitchAtInitialize)
{
    const AdjustRequest request = adjustRequest(64, 8, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16).onDevice();
    const Picture input(VideoFormat::RgbU16, 64, 8);
    Adjuster host;
    host->enableClProfile();
    host->enableProfile();
    ASSERT_EQ(host.initialize(request), 0);
    // Comes too late for the running configuration, which took the switch at initialize(): the
    // next frame still prints its OpenCL profile. That profile is printed with each frame, while
    // the other report waits for deinitialize().
    host->disableClProfile();
    EXPECT_THAT(standardErrorOf([&] { host.adjust(input); }),
                AllOf(HasSubstr("OpenCL profile result"), HasSubstr("colorconv\t")));
    EXPECT_THAT(standardErrorOf([&] { host->deinitialize(); }),
                AllOf(HasSubstr("Upload\t"), Not(HasSubstr("name\tnone"))));

    // Now the disabled switch takes effect and the frame prints nothing, although enableProfile()
    // is still in force.
    ASSERT_EQ(host.initialize(request), 0);
    EXPECT_EQ(standardErrorOf([&] { host.adjust(input); }), "");
}

} // namespace
} // namespace talvo_plexa::test
