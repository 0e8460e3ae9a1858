// Which modules a configuration gets. The chains are prepared, but never run.

#include "control/chain_builder.h"
#include "tests/api/host.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

/// The stages between the two ends, or the code and text of the refusal.
template <class Control>
std::string chainOf(const Request<Control>& request)
{
    PlexaParam param = makePlexaParam(request.control, request.resizerOrNull(), request.colorOrNull());
    // The builder is given its device by hand here, copied from the one the caller's control block
    // asked for.
    param.device = param.opencl_device;
    Chain chain;
    ErrorText error;
    // Any nonzero result counts as a refusal and becomes text such as "-5 reason", so one string
    // comparison covers both outcomes.
    if (const int result = ChainBuilder(param, chain, error).build(nullptr))
        return std::to_string(result) + " " + error.c_str();

    const std::vector<std::string> names = chain.pipeline.getModuleNames();
    std::string stages;
    // Skips the first and last module, which are the ends of the chain. Writing i + 1 < size()
    // instead of i < size() - 1 keeps an empty list from wrapping the unsigned subtraction.
    for (size_t i = 1; i + 1 < names.size(); ++i)
        stages += (i > 1 ? " " : "") + names[i];
    return stages;
}

// Every group is given the same 4K size, so rows of a table differ only by group, resolution,
// switches and quality. The switches are added to the mode that developRequest has set and do not
// replace it.
DevelopRequest develop(BITSTREAM_GROUP group, OUTPUT_RESOLUTION resolution, uint32_t switches = 0,
                       DEBAYER_QUALITY quality = DEBAYER_STANDARD_QUALITY)
{
    DevelopRequest request = developRequest(group, k4KSize, resolution);
    request.control.process_mode |= switches;
    request.control.debayer_quality = quality;
    return request;
}

// Both ends are 16-bit RGB, so that the stages depend on the sizes and the mode, not on a format
// change. Unlike in develop, the mode is overwritten as a whole.
AdjustRequest resize(uint32_t width, uint32_t height, uint32_t outputWidth, uint32_t outputHeight, uint32_t mode = 0)
{
    AdjustRequest request = adjustRequest(width, height, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16);
    request.control.process_mode = mode;
    request.resizer = {width, height, outputWidth, outputHeight};
    return request;
}

constexpr uint32_t kFixed = PROCESS_MODE_FIXED_RATIO_RESIZER;
constexpr DEBAYER_QUALITY kHigh = DEBAYER_HIGH_QUALITY;

TEST(Chain, Development)
{
    // Half resolution at standard quality goes from the decoder straight to a resizer, while high
    // quality brings the debayer back in front of it. The last two rows show that the HFR refusal
    // depends on the output: high quality passes at HD and is turned down at 4K.
    const std::pair<DevelopRequest, const char*> cases[] = {
        {develop(BITSTREAM_KB7_ZELT, OUTPUT_REZ_4KP), "Decoder CpuDebayer Sharpness ColorConv"},
        {develop(BITSTREAM_KB7_ZELT, OUTPUT_REZ_HALF), "Decoder ResizerBC ColorConv"},
        {develop(BITSTREAM_KB7_ZELT, OUTPUT_REZ_HALF, 0, kHigh),
         "Decoder CpuDebayer Sharpness ResizerBF ResizerBC ColorConv"},
        {develop(BITSTREAM_KA9, OUTPUT_REZ_8K), "Decoder CpuDebayer ResizerBC ColorConv"},
        {develop(BITSTREAM_KA9, OUTPUT_REZ_HD_DSQ130, kFixed, kHigh),
         "Decoder CpuDebayer CpuResizer CpuResizer ColorConv"},
        {develop(BITSTREAM_MZ_ZELT, OUTPUT_REZ_HD_ENTIRE, kFixed), "Decoder ResizerBC ColorConv"},
        {developRequest(BITSTREAM_MZ_ZELT, {4128, 2192, 3840, 2160}, OUTPUT_REZ_2K_ENTIRE),
         "Decoder CpuDebayer Sharpness ResizerBF ResizerBC ColorConv PixelEffect FormatConv"},
        {develop(BITSTREAM_KA9_HFR, OUTPUT_REZ_HD, 0, kHigh), "Decoder CpuDebayer ResizerBF ResizerBC ColorConv"},
        {develop(BITSTREAM_KA9_HFR, OUTPUT_REZ_4K, 0, kHigh),
         "-5 high quality 4K debayer for HFR bitstream not supported"},
    };
    for (const auto& [request, stages] : cases)
        EXPECT_EQ(chainOf(request), stages);
}

TEST(Chain, ColorAdjustment)
{
    // ResizerBF works in whole steps: 4096 x 2160 to 1024 x 540 is exactly 4 both ways, so it
    // suffices alone. From 4098 the ratio is slightly above 4, and ResizerBC has to make up the
    // rest. Enlarging uses ResizerBC only. Equal sizes need neither, nor Log2Linear, which every
    // resizing row has.
    const std::pair<AdjustRequest, const char*> cases[] = {
        {resize(640, 360, 640, 360), "ColorConv"},
        {adjustRequest(96, 8, COLOR_FORMAT_V210, COLOR_FORMAT_V210), "Log2Linear ColorConv CpuYuv422Conv"},
        {resize(4096, 2160, 1024, 540), "Log2Linear ResizerBF ColorConv"},
        {resize(4096, 2160, 1024, 540, PROCESS_MODE_NO_BOX_FILTER), "Log2Linear ResizerBC ColorConv"},
        {resize(4098, 2160, 1024, 540), "Log2Linear ResizerBF ResizerBC ColorConv"},
        // A box of 128 rows, taller than a stripe, leaves nothing for the bicubic.
        {resize(2048, 2048, 16, 16), "Log2Linear ResizerBF ColorConv"},
        {resize(640, 360, 640, 480), "Log2Linear ResizerBC ColorConv"},
        {resize(640, 360, 800, 360), "Log2Linear ResizerBC ColorConv PixelEffect FormatConv"},
    };
    for (const auto& [request, stages] : cases)
        EXPECT_EQ(chainOf(request), stages);
}

TEST(Chain, OpenCLDeviceChoosesTheDebayerAndTheCopies)
{
    const DevelopRequest ka9 = develop(BITSTREAM_KA9, OUTPUT_REZ_4KP, 0, kHigh).onDevice();
    EXPECT_EQ(chainOf(ka9), "Decoder Upload Debayer ColorConv Download");
    {
        // The faked vendor string holds only inside this block. Under it the high quality debayer
        // moves to the CPU, and so in front of Upload, while standard quality stays on the device.
        const FakeDeviceInfo vendor(CL_DEVICE_VENDOR, "Apple");
        EXPECT_EQ(chainOf(ka9), "Decoder CpuDebayer Upload ColorConv Download");
        EXPECT_EQ(chainOf(develop(BITSTREAM_KA9, OUTPUT_REZ_4KP).onDevice()),
                  "Decoder Upload Debayer ColorConv Download");
    }

    // Without a context from the caller, a Copy follows Download. The adjustment below gets one in
    // front of Upload as well, where a development chain has its decoder.
    DevelopRequest ownContext = develop(BITSTREAM_KB7_RAW, OUTPUT_REZ_4K, kFixed).onDevice();
    ownContext.control.opencl_context = nullptr;
    EXPECT_EQ(chainOf(ownContext), "Decoder Upload GpuFullDebayer Sharpness Resizer ColorConv Download Copy");

    AdjustRequest adjustment = adjustRequest(96, 8, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_V210).onDevice();
    adjustment.control.opencl_context = nullptr;
    EXPECT_EQ(chainOf(adjustment), "Copy Upload ColorConv Yuv422Conv Download Copy");
}

TEST(Chain, OpenCLTuningBitsAnnounceThemselves)
{
    // The debayer variant is a number that starts at bit 16 of the process mode, so variant(4) is
    // 0x40000 and leaves the low switches alone.
    const auto variant = [](uint32_t number) { return number << 16; };
    const struct {
        OUTPUT_RESOLUTION resolution;
        uint32_t switches;
        // The announcement is everything expected on stderr, so an extra line fails the row too.
        // Variant 3 announces itself and is refused afterwards; variant 6 is refused silently. Its
        // "-99 " ends in a space because chainOf puts one before the empty error text.
        const char *stages, *announcement;
    } cases[] = {
        {OUTPUT_REZ_4KP, variant(1) | PROCESS_MODE_NO_OVERLAP, "Decoder Upload GpuFullDebayer ColorConv Download",
         "OpenCL overlap is disabled\n==== GpuFullDebayer of width * 256 threads ====\n"},
        {OUTPUT_REZ_4KP, variant(4) | 1 << 24, "Decoder Upload SimpleDebayer ColorConv Download",
         "==== N_LINES: 512 ====\n==== SimpleDebayer of width * 512 threads, local_work_size 64 ====\n"},
        {OUTPUT_REZ_FULL, variant(3), "-5 SimpleDebayer does not support output_resolution OUTPUT_REZ_FULL",
         "==== SimpleDebayer of width threads ====\n"},
        {OUTPUT_REZ_4KP, variant(6), "-99 ", ""},
    };
    for (const auto& c : cases) {
        const DevelopRequest request = develop(BITSTREAM_KA9, c.resolution, c.switches).onDevice();
        // Capturing has to begin before the chain is built and end in the same round, since
        // GoogleTest allows only one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_EQ(chainOf(request), c.stages);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.announcement);
    }
}

} // namespace
} // namespace talvo_plexa::test
