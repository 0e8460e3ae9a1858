// The fixed-ratio resizer modules at their real sizes. The frames are too large to keep, so each is one stripe
// repeated, and the output is checked stripe by stripe.
#include "resize/resizer.h"
#include "tests/resize/fixed_model.h"
#include "tests/support/test_device.h"

#include <gmock/gmock.h>

#include <map>
#include <optional>

namespace talvo_plexa::test {
namespace {

using enum BufferType;
using enum ModuleStatus;
using enum VideoFormat;
using testing::ElementsAre;

// One input frame of a test, with the height of the stripes it arrives in. It is an aggregate, so
// the order of the members is that of the braced lists below: {2048, 1080, RgbU16, 1080} is a
// 16-bit frame that comes as a single stripe.
struct Input {
    uint32_t width, height;
    VideoFormat format = RgbF32;
    uint32_t stripeRows = 64;
};

// A centred region usually keeps a margin in these frames: 4096 x 2160 in k4K leaves 32 columns on
// either side and 22 rows above and below. Patterns 18 and 20 are exceptions, whose regions fill
// k8K and k4K.
constexpr Input k2K{2064, 1096}, k4K{4160, 2204}, k8K{8320, 4408};
constexpr uint32_t kWholeFrame = UINT32_MAX;

/// Stands in for the executor around one resizer.
class Bench {
public:
    // The module is handed pointers to the parameters, so the bench holds them as members that
    // outlast each call. For Host the resource stays null and testDevice() is not even called.
    Bench(BufferType type, const Input& input, const ResizerParam& param)
        : module_(type == Host ? createCpuResizer() : createResizer()),
          param_(param), common_{.srcBufferType = type,
                                 .dstBufferType = type,
                                 .clResource = type == Host ? nullptr : &testDevice(),
                                 .srcDesc =
                                     *describeStripes(input.format, type, input.width, input.height, input.stripeRows)}
    {
    }
    // The levels are the ones getLevel() undoes, so float output made from 16-bit input can be
    // compared with the model directly: code 4608 stands for (4608 - 512) / 4096 = 1.
    Bench(BufferType type, const Input& input, uint32_t pattern)
        : Bench(type, input, {.proc_pattern = pattern, .threads = 3, .black = kModelBlack, .white = kModelWhite})
    {
    }

    ICoreModule* operator->() const { return module_.get(); }
    ModuleStatus prepare() { return module_->getOutputInfo(&common_, &param_, &info_); }
    ModuleStatus initialize() { return module_->initialize(&common_, &param_); }
    const VideoBufferDesc& outputDesc() const { return info_.desc; }

    /// What the frame holds at that place.
    float source(uint32_t plane, uint32_t x, uint32_t y) const
    {
        // The input repeats one stripe, and stripes start at multiples of its height, so a frame
        // row is found by the remainder: with 64 rows, frame row 130 is stripe row 2.
        return getLevel(stripe_.host, plane, x, y % stripe_.host.height());
    }

    /// Runs a frame, or its first `maxLines` lines, and hands each output stripe to `visit(buffer, its picture)`.
    template <class Visitor>
    ModuleStatus run(Visitor visit, uint32_t maxLines = kWholeFrame)
    {
        // Preparation comes first because it fills info_.desc, from which the output stripe is
        // sized. A test may have called initialize() itself; the state check keeps run() from
        // doing it twice.
        TALVO_PLEXA_TRY(prepare());
        if (module_->getState() == ModuleState::Uninitialized)
            TALVO_PLEXA_TRY(initialize());
        // The loop below makes no call at all while the module reports Idle, so this has to stay
        // between initialisation and the loop.
        TALVO_PLEXA_TRY(module_->setParam(nullptr));

        const VideoBufferDesc& in = common_.srcDesc;
        const uint32_t stripeRows = getStripeRows(in), height = in.plane[0].height;
        stripe_ = Stripe(in, makePatchyPicture(in.format, in.plane[0].width, stripeRows));
        Stripe out(info_.desc, Picture(info_.desc.format, info_.desc.plane[0].width, getStripeRows(info_.desc)));
        const cl_command_queue queue = common_.clResource ? common_.clResource->queue : nullptr;

        // `line` goes on counting after the input has ended. Those calls pass a null source and
        // collect the rows the module still holds, until it turns Idle. A smaller `maxLines` stops
        // the frame early, without waiting for Idle.
        for (uint32_t line = 0; line < maxLines && module_->getState() != ModuleState::Idle; line += stripeRows) {
            if (line < height)
                stripe_.buffer.setStripe(line, std::min(stripeRows, height - line), line + stripeRows >= height);
            TALVO_PLEXA_TRY(module_->process(queue, line < height ? &stripe_.buffer : nullptr, &out.buffer));
            if (out.device)
                out.host = out.device->download();
            // The visitor is called for every successful call, also for one that gave no rows, so
            // it has to look at the data lines before it reads the picture.
            visit(out.buffer, out.host);
        }
        return Ok;
    }

    ModuleStatus run()
    {
        return run([](const auto&...) {});
    }

private:
    // A stripe's samples with the buffer that describes them to the module. `host` is what the
    // tests read; with a device copy the buffer points at that instead, and run() has to download
    // it into `host` before anyone looks.
    struct Stripe {
        Stripe() = default;
        Stripe(const VideoBufferDesc& desc, Picture contents) : host(std::move(contents))
        {
            if (desc.bufferType != Host)
                device.emplace(host);
            const auto [addresses, sizes] = device ? device->userBuffers() : host.userBuffers();
            buffer.desc = desc;
            // The same memory serves every stripe of the frame, whatever line it is said to start
            // at, so the addresses are those of the stripe's own first row and not of the frame's.
            buffer.stripeLocal = true;
            for (uint32_t p = 0; p < kMaxPlanes; ++p)
                buffer.planes[p].address = addresses[p];
        }

        Picture host;
        std::optional<DevicePicture> device;
        FixedVideoBuffer buffer;
    };

    ModulePtr module_;
    ResizerParam param_;
    CommonParam common_;
    ModuleOutputInfo info_;
    // Kept after run() has set it, because source() reads its host picture while the visitor
    // checks the output.
    Stripe stripe_;
};

// Without filters the model copies the centred region, so region and output have the same size.
constexpr ResizeModel crop(int width, int height)
{
    return {width, height, width, height};
}
constexpr ResizeModel half(int width, int height)
{
    return {width, height, 2 * width, 2 * height, &kHorizontal2to1, &kVertical2to1};
}
// The width is kept, yet a horizontal table is given: the model takes a null `across` for a crop
// and would then skip the vertical filter too. It also makes the tests expect float output.
constexpr ResizeModel halfVertical(int width, int height)
{
    return {width, height, width, 2 * height, &kUnfiltered, &kVertical2to1};
}
// The bars take what the vertical reduction leaves over. At scale 1, 1080 rows become 1080 x 20 /
// 27 = 800, and 1080 - 2 x 140 is 800 as well. Across, 1296 columns become 1296 x 40 / 27 = 1920.
constexpr ResizeModel desqueeze(int scale, int regionWidth, const FilterTable& across)
{
    return {1920 * scale, 1080 * scale, regionWidth, 1080 * scale, &across, &kVertical27to20, 140 * scale};
}

// The expected geometry by proc_pattern: output size, region size, filters and bar. Pattern 26 has
// no entry, so at(26) would throw; patterns 25 and 27 have the same entries as 22 and 24.
const std::map<uint32_t, ResizeModel> kModels = {
    {1, crop(4096, 2160)},
    {2, crop(3840, 2160)},
    {3, crop(2048, 1080)},
    {4, crop(1920, 1080)},
    {5, crop(1024, 540)},
    {6, crop(512, 270)},
    {7, crop(256, 135)},
    {8, half(2048, 1080)},
    {9, half(1920, 1080)},
    {10, {1920, 1080, 4096, 2160, &kHorizontal32to15, &kVertical32to15, 34}},
    {11, {1920, 1080, 2048, 1080, &kHorizontal16to15, &kVertical16to15, 34}},
    {12, crop(8192, 4320)},
    {13, crop(7680, 4320)},
    {14, half(4096, 2160)},
    {15, half(3840, 2160)},
    {16, crop(6144, 3240)},
    {17, {6144, 3240, 8192, 4320, &kHorizontal4to3, &kVertical4to3}},
    {18, halfVertical(8320, 2204)},
    {19, halfVertical(8192, 2160)},
    {20, halfVertical(4160, 1102)},
    {21, halfVertical(4096, 1080)},
    {22, desqueeze(1, 1994, kHorizontal27to26)},
    {23, desqueeze(1, 1920, kUnfiltered)},
    {24, desqueeze(1, 1296, kHorizontal27to40)},
    {25, desqueeze(1, 1994, kHorizontal27to26)},
    {27, desqueeze(1, 1296, kHorizontal27to40)},
    {28, desqueeze(2, 3988, kHorizontal27to26)},
    {29, desqueeze(2, 3840, kUnfiltered)},
    {30, desqueeze(2, 2592, kHorizontal27to40)},
    {31, {3840, 2160, 4096, 2160, &kHorizontal16to15, &kVertical16to15, 68}},
    {32, crop(1280, 720)},
    {33, crop(640, 360)},
};

/// Checks that the stripes make up the frame, and compares samples from the first and last row of each.
void expectModelledFrame(BufferType type, const Input& input, uint32_t pattern, uint32_t maxLines = kWholeFrame)
{
    SCOPED_TRACE(testing::Message() << "pattern " << pattern << " from " << input.width << " x " << input.height);
    const ResizeModel& model = kModels.at(pattern);
    Bench bench(type, input, pattern);
    // `rowsOut` is the frame row at which the current output stripe starts. Mismatches are counted
    // instead of reported one by one, so a broken filter gives one failure and not thousands.
    int rowsOut = 0, wrongSamples = 0;

    const auto checkRow = [&](const Picture& stripe, int row) {
        // One plane is compared per row, chosen by the frame row, so the three planes take turns
        // as the stripes go by.
        const uint32_t plane = (rowsOut + row) % 3;
        const auto source = [&](int x, int y) { return bench.source(plane, x, y); };
        // Walks from the last column to the first in steps of 127 and always ends on column 0, so
        // both edges are covered: for 256 columns it takes 255, 128, 1 and 0, then -1 ends the
        // loop.
        for (int x = model.width - 1; x >= 0; x = x > 0 ? std::max(x - 127, 0) : -1) {
            const double expected = model.sample(source, input.width, input.height, x, rowsOut + row);
            // The comparison is negated so that a NaN counts as wrong. One 16-bit code is 1/4096,
            // about 2.4e-4 and far above the tolerance, so a 16-bit crop has to be exact.
            wrongSamples += !(std::abs(getLevel(stripe, plane, x, row) - expected) < kModelTolerance);
        }
    };
    const auto checkStripe = [&](const IVideoBuffer& buffer, const Picture& stripe) {
        const int rows = buffer.getDataLines(0);
        // Only the stripe that completes the frame may be marked as its end; an output without
        // rows may not, even after the last row.
        EXPECT_EQ(buffer.isEndOfFrame(), rows > 0 && rowsOut + rows == model.height);
        if (rows > 0) {
            EXPECT_EQ(buffer.getDataLineOffset(2), static_cast<uint32_t>(rowsOut));
            checkRow(stripe, 0);
            checkRow(stripe, rows - 1);
        }
        // Comes after the checks, which need the row where this stripe began.
        rowsOut += rows;
    };

    ASSERT_EQ(bench.run(checkStripe, maxLines), Ok) << bench->getErrorMessage();
    EXPECT_EQ(bench.outputDesc().format, model.across ? RgbF32 : input.format);
    EXPECT_EQ(bench.outputDesc().plane[0].width, static_cast<uint32_t>(model.width));
    EXPECT_EQ(bench.outputDesc().plane[0].height, static_cast<uint32_t>(model.height));
    // A run that is cut short must at least get past the upper bar and give one filtered row, or
    // it would have compared nothing but black.
    EXPECT_GE(rowsOut, maxLines == kWholeFrame ? model.height : model.bar + 1);
    EXPECT_EQ(wrongSamples, 0);
}

/// The smallest of the cameras' frames that holds the pattern's region.
Input getInput(uint32_t pattern, uint32_t stripeRows)
{
    const ResizeModel& model = kModels.at(pattern);
    const Input& frame = model.regionHeight <= 1080 ? k2K : model.regionHeight <= 2204 ? k4K : k8K;
    // Spreads both formats over the patterns: crops above 4 and the filtered patterns 11, 24 and
    // 27 get 16-bit input, the others float.
    const bool sixteenBit = model.across ? pattern == 11 || pattern == 24 || pattern == 27 : pattern > 4;
    return {frame.width, frame.height, sixteenBit ? RgbU16 : RgbF32, stripeRows};
}

TEST(CpuResizer, EveryPatternMatchesTheModel)
{
    for (const auto& [pattern, model] : kModels) {
        // The host refuses 25 at preparation, as a test below checks. The models of 25 and 27 are
        // run here under 22 and 24.
        if (pattern == 25 || pattern == 27)
            continue;
        // An 8K frame differs from the smaller ones only in its numbers, which its start shows. The filters'
        // tests take a few columns of it to the end.
        const Input input = getInput(pattern, 64);
        expectModelledFrame(Host, input, pattern, input.height == k8K.height ? 10 * input.stripeRows : kWholeFrame);
    }
}

TEST(ResizerOpenCL, EveryPatternMatchesTheModel)
{
    for (const auto& [pattern, model] : kModels) {
        // On the device 31 is refused at preparation, and 23 and 29 fail when a frame is run;
        // tests below check both.
        if (pattern == 23 || pattern == 29 || pattern == 31)
            continue;
        // A software device takes seconds over the larger resizes, so of those only the start is run.
        const Input input = getInput(pattern, 256);
        const bool isSlow = model.across && input.height > k2K.height && pattern != 8;
        const ClSpy spy;
        expectModelledFrame(ClBuffer, input, pattern, isSlow ? 2 * input.stripeRows : kWholeFrame);
        EXPECT_GT(spy.launches(model.across ? "" : "kernel_crop"), 0u);
    }
}

// The bars are 34 rows each and the picture between them has 1007 + 5 = 1012, which makes 1080 in
// all. The whole input goes in with the first call, so the other three stripes come from calls
// without a source.
TEST(CpuResizer, WritesEachBarInAStripeOfItsOwnAlsoWhenTheFrameIsOneStripe)
{
    Bench bench(Host, {2048, 1080, RgbU16, 1080}, 11);
    std::vector<uint32_t> rows;
    ASSERT_EQ(bench.run([&](const IVideoBuffer& out, const Picture&) { rows.push_back(out.getDataLines(0)); }), Ok);
    EXPECT_THAT(rows, ElementsAre(34, 1007, 5, 34));
}

class FixedResizerModule : public testing::TestWithParam<BufferType> {};

// The window starts at row (height - 135) / 2. With stripes of 64 rows a height of 263 puts it at
// row 64, a stripe's first; 249 puts it at 57, so it ends with row 191, a stripe's last. With 150
// rows it takes rows 7 to 141 of the only stripe.
TEST_P(FixedResizerModule, CropsAWindowThatTouchesStripesOrLiesInOne)
{
    // The window of 135 lines starts a stripe; ends one; lies within one; and is the whole input.
    for (const Input& input : {Input{259, 263}, Input{259, 249}, Input{300, 150, RgbU16, 256}, Input{256, 135}})
        expectModelledFrame(GetParam(), input, 7);
}

// getOutputInfo() and initialize() must give the same status, so a caller who skips preparation is
// stopped too. The sizes refused are one column or one row short of the region, and equal levels
// would leave a range of zero to divide by.
TEST_P(FixedResizerModule, RefusesBadParametersAtPreparation)
{
    const struct {
        Input input;
        ResizerParam param;
        ModuleStatus status;
        const char* text = "parameter error.";
    } kRefusals[] = {
        {k4K, {.proc_mode = 2, .proc_pattern = 1}, NotSupportedYet},
        {k4K, {.proc_mode = 3, .proc_pattern = 1}, InvalidParameter},
        {k4K, {.proc_pattern = 0}, NotSupportedYet},
        {k4K, {.proc_pattern = 34}, InvalidParameter},
        {k4K, {.proc_pattern = GetParam() == Host ? 25u : 31u}, InvalidParameter},
        {{4160, 2204, RgbF16}, {.proc_pattern = 1}, InvalidParameter},
        {{4095, 2160},
         {.proc_pattern = 1},
         InvalidParameter,
         "input 4095 x 2160 is smaller than the 4096 x 2160 that proc_pattern 1 needs"},
        {{2064, 1079},
         {.proc_pattern = 24},
         InvalidParameter,
         "input 2064 x 1079 is smaller than the 1296 x 1080 that proc_pattern 24 needs"},
        {{2064, 1096, RgbU16},
         {.proc_pattern = 11, .black = 512, .white = 512},
         InvalidParameter,
         "white level 512 must differ from the black level"},
    };
    // The index of the case is printed with a failure, as most cases share one text.
    for (const auto& refusal : kRefusals) {
        Bench bench(GetParam(), refusal.input, refusal.param);
        EXPECT_EQ(bench.prepare(), refusal.status) << &refusal - kRefusals;
        EXPECT_STREQ(bench->getErrorMessage(), refusal.text);
        EXPECT_EQ(bench.initialize(), refusal.status) << &refusal - kRefusals;
    }
    EXPECT_EQ(Bench(GetParam(), k2K, {.proc_pattern = 11}).prepare(), Ok) << "float input needs no levels";
}

// These get through an earlier step and fail later: 35 passes preparation but not initialisation,
// and 16-bit input for pattern 21 passes initialisation but not the frame. After that failure the
// module takes neither new parameters nor a stripe.
TEST_P(FixedResizerModule, RefusesWhatItCannotRunWhenItIsReached)
{
    Bench reserved(GetParam(), k2K, 35);
    EXPECT_EQ(reserved.prepare(), Ok);
    EXPECT_EQ(reserved.initialize(), NotSupportedYet);
    EXPECT_STREQ(reserved->getErrorMessage(), "init_by_module_param erros");

    Bench sixteenBit(GetParam(), {4096, 2160, RgbU16}, 21);
    ASSERT_EQ(sixteenBit.initialize(), Ok);
    EXPECT_EQ(sixteenBit.run(), InvalidParameter);
    EXPECT_STREQ(sixteenBit->getErrorMessage(), "proc pattern error\n");

    const ResizerParam changed;
    FixedVideoBuffer dst;
    EXPECT_EQ(sixteenBit->setParam(&changed), InvalidParameter);
    EXPECT_STREQ(sixteenBit->getErrorMessage(), "setParam errors");
    EXPECT_EQ(sixteenBit->process(nullptr, nullptr, &dst), InvalidState);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, FixedResizerModule, testing::Values(Host, ClBuffer),
                         testing::PrintToStringParamName());

TEST(ResizerOpenCL, FailsThePatternsWithoutAProgramAndCpuDevices)
{
    for (const uint32_t pattern : {23, 26, 29}) {
        Bench bench(ClBuffer, k4K, pattern);
        ASSERT_EQ(bench.initialize(), Ok);
        EXPECT_EQ(bench.run(), ClError);
    }

    // Made after the loop above, which needs the real device type. While it lives, the device
    // claims to be a CPU, and initialisation must refuse it.
    const FakeDeviceInfo cpu(CL_DEVICE_TYPE, cl_ulong{CL_DEVICE_TYPE_CPU});
    Bench bench(ClBuffer, k2K, 7);
    EXPECT_EQ(bench.initialize(), InvalidState);
    EXPECT_STREQ(bench->getErrorMessage(), "Resizer not supported on OpenCL CPU Device.");
}

TEST(ResizerOpenCL, ReportsFailingCallsAndLeaksNothing)
{
    // `skipped` calls of that name succeed before one fails, so a failure can also strike once
    // objects exist or, with four launches let through, in the middle of a frame.
    const struct {
        const char* call;
        size_t skipped;
        const char* text;
    } kFailures[] = {
        {"clCreateKernel", 1, "init_by_module_param erros"},
        {"clGetKernelWorkGroupInfo", 0, "init_by_module_param erros"},
        {"clSetKernelArg", 1, "Failed to clSetKernelArg()"},
        {"clEnqueueNDRangeKernel", 4, "Failed to clEnqueueNDRangeKernel()"},
    };
    // Creates the shared device before the spy starts to count, so that references the device
    // keeps are not taken for leaks.
    testDevice();
    const ClSpy spy;
    for (const auto& [call, skipped, text] : kFailures) {
        Bench bench(ClBuffer, {2048, 1080, RgbU16}, 11);
        // Declared after the bench and so destroyed before it: the module releases its objects
        // when calls work again. Each bench is gone by the time the leaks are counted.
        const ClFailure failure(call, skipped);
        EXPECT_EQ(bench.run(), ClError) << call;
        EXPECT_STREQ(bench->getErrorMessage(), text);
    }
    EXPECT_EQ(spy.leakedReferences(), 0);
}

} // namespace
} // namespace talvo_plexa::test
