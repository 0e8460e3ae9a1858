/*
 * Runs the colour module on an OpenCL device and compares its pixels with the plain model or with
 * the CPU engine. One small chain class holds the module, so a test can run a picture, hand over a
 * changed parameter block and run again on the same device objects. A parameterised suite covers
 * the formats and the forms of the kernel, and single tests cover rounding, wild values, changes,
 * failing calls, memory and refused sizes. Spies and injected failures act for the scope they are
 * declared in, so where they stand among the other calls decides what they count or break.
 */
#include "colorconv/color_conv.h"
#include "tests/colorconv/color_model.h"
#include "tests/support/test_chain.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

namespace talvo_plexa::test {
namespace {

using enum VideoFormat;
using testing::HasSubstr;

constexpr BufferType kDevice = BufferType::ClBuffer;
constexpr ChainOptions kHostEnds{.stripeRows = 4};
constexpr ChainOptions kDeviceEnds{.stripeRows = 4, .inputType = kDevice, .outputType = kDevice, .copyInput = false};
// Eleven rows in stripes of four make 4, 4 and 3, hence three stripes. The launch count in the
// format suite relies on this, so these values and the stripe rows of the two option sets have to
// change together.
constexpr uint32_t kHeight = 11, kStripes = 3;
// Four times the model's default tolerance, for conversions that run through the tables and curves
// of a whole look.
constexpr double kLookTolerance = 2e-5;

/// The colour module alone, on the device or, for comparison, on the host.
class DeviceColor : public TestChain {
public:
    // The type of the block selects the kind of module. The base class is built first, so `add`
    // can already be called while the module pointer is being initialised.
    template <class Param>
    DeviceColor(const Picture& input, const Param& param, const ChainOptions& options = kDeviceEnds,
                BufferType memory = kDevice)
        : TestChain(input, options),
          module_(add("ColorConv",
                      createColorConv(std::is_same_v<Param, ColorConvAdjustmentParam> ? ColorConvKind::Adjustment
                                                                                      : ColorConvKind::Development),
                      memory, param))
    {
    }

    // The block must have the type that the constructor was given, because that type fixed the
    // module's kind. Nothing in this signature enforces it.
    template <class Param>
    ModuleStatus change(const Param& param)
    {
        return pipeline().setModuleParam(module_, &param);
    }

private:
    ICoreModule* module_;
};

struct FormatCase {
    ColorConvKind kind;
    VideoFormat input, output;
    uint32_t width;
    bool disableAos = false;
};

// Between them the cases use every reader, every writer and every form of the kernel once.
constexpr ColorConvKind kAdjust = ColorConvKind::Adjustment, kDevelop = ColorConvKind::Development;
// The widths are part of the cases: 37 leaves a remainder after groups of four, the cases with
// 4:2:2 planes have even widths, and the three cases with `disableAos` have widths divisible by
// four.
constexpr FormatCase kFormatCases[] = {
    {kDevelop, RgbF32, RgbF32, 37},
    {kDevelop, RgbU16, RgbU16, 37},
    {kDevelop, RgbF32, RgbU16Packed, 37},
    {kDevelop, RgbU16, RgbaU16Packed, 1},
    {kDevelop, RgbU16, RgbU16Packed, 36, true},
    {kDevelop, RgbF32, RgbaU16Packed, 4, true},
    {kAdjust, RgbF32, RgbF16, 37},
    {kAdjust, RgbU16, Rgba8, 37},
    {kAdjust, RgbF32, Bgra8, 37},
    {kAdjust, RgbU16, BgraF32, 37},
    {kAdjust, RgbF32, Bgra8, 36, true},
    {kAdjust, RgbF32, Yuv444U16, 36},
    {kAdjust, Yuv422U16, Yuv422U16, 36},
    {kAdjust, RgbU16, R210, 128},
    {kAdjust, RgbU16, V210, 96},
    {kAdjust, V210, RgbF32, 52}, // Rows padded to 96 pixels.
    {kAdjust, Ayuv16, RgbF16, 36},
    {kAdjust, R10k, Rgba8, 36},
    {kAdjust, Argb16, RgbU16, 36},
    {kAdjust, Yuv422U16SemiPlanar, BgraF32, 36},
};

// Both checks are templates because the two kinds of module take different parameter types, and
// both read the current case themselves. A failed assertion inside them leaves only the helper,
// not the test that called it.
class OpenCLColorFormats : public testing::TestWithParam<FormatCase> {
protected:
    /// Without stages in all four origins, then with every stage and a letterbox that ends inside a stripe.
    template <class Param>
    static void expectModel(Param plain, Param look, const ChainOptions& options)
    {
        const FormatCase& format = GetParam();
        const Picture input = noisePicture(format.input, format.width, kHeight);
        const bool canMirror = format.input == RgbF32 || format.input == RgbU16 || format.input == Yuv422U16;
        plain.disable_aos = look.disable_aos = format.disableAos;

        // One chain serves all origins and then the look, so every later step also tests that a
        // change of parameters takes full effect on a module that has already run.
        DeviceColor chain(input, plain, options);
        ASSERT_EQ(chain.initialize(), ModuleStatus::Ok) << chain.error();
        for (int origin = 0; origin < (canMirror ? 4 : 2); ++origin) {
            plain.flip_v = origin & 1;
            plain.flip_h = origin & 2;
            ASSERT_EQ(chain.change(plain), ModuleStatus::Ok) << chain.error();
            EXPECT_TRUE(matchesModel(input, chain.run(input), plain)) << "origin " << origin;
        }

        look.flip_v = true;
        // Two black rows end in the middle of the first stripe of four, so a single launch has to
        // write both black and picture rows.
        look.black_lines = 2;
        ASSERT_EQ(chain.change(look), ModuleStatus::Ok) << chain.error();
        // Created after the change, so that it counts only the launches of the run below: one for
        // each stripe.
        const ClSpy spy;
        EXPECT_TRUE(matchesModel(input, chain.run(input), look, kLookTolerance));
        EXPECT_EQ(spy.launches("kernel_color_conv"), kStripes);
    }

    /// Stripes that start between the groups of four and end in a short one, in exact-size buffers.
    template <class Param>
    static void expectModelWithShortGroups(Param param)
    {
        const FormatCase& format = GetParam();
        const auto isPaired = [](VideoFormat side) { return side == Yuv422U16 || side == Yuv422U16SemiPlanar; };
        // The 4:2:2 formats need an even width and get 6, the others 7. With three rows to a
        // stripe, width 7 puts 21 pixels in the first one: five groups of four and one pixel over,
        // so the second stripe starts one pixel into a group. At width 6 it starts at pixel 18,
        // two pixels in.
        const Picture input = noisePicture(format.input, isPaired(format.input) || isPaired(format.output) ? 6 : 7, 7);
        param.disable_aos = format.disableAos;
        ChainOptions options = kDeviceEnds;
        // Seven rows now split into 3, 3 and 1, which makes the last stripe a single row.
        options.stripeRows = 3;
        EXPECT_TRUE(matchesModel(input, DeviceColor(input, param, options).run(input), param));
    }
};

TEST_P(OpenCLColorFormats, MatchTheModelInHostMemoryAndInTheCallersBuffers)
{
    const auto [kind, input, output, width, disableAos] = GetParam();
    const TestLook look;
    for (const ChainOptions& options : {kHostEnds, kDeviceEnds}) {
        if (kind == kAdjust)
            expectModel(plainParam(input, output), look.adjustment(input, output), options);
        else
            expectModel(ColorConvDevelopmentParam{plainParam(input, output)}, look.development(input, output), options);
    }

    // V210 and R210 pad their rows to whole blocks of 48 and 64 pixels, so the tightly packed rows
    // of 6 or 7 pixels used below do not suit them.
    if (input == V210 || output == V210 || output == R210)
        return;
    if (kind == kAdjust)
        expectModelWithShortGroups(plainParam(input, output));
    else
        expectModelWithShortGroups(ColorConvDevelopmentParam{plainParam(input, output)});
}

INSTANTIATE_TEST_SUITE_P(, OpenCLColorFormats, testing::ValuesIn(kFormatCases), [](const auto& test) {
    const FormatCase& c = test.param;
    // Test names have to be unique within the suite. RgbF32 to Bgra8 appears twice in the table,
    // and only the suffix tells the two apart.
    return std::string(c.kind == kAdjust ? "Adjust" : "Develop") + std::to_string(toCode(c.input)) + "To" +
           std::to_string(toCode(c.output)) + (c.disableAos ? "InGroups" : "");
});

/// One grey pixel for each value.
Picture greyRow(const std::vector<float>& values)
{
    Picture picture(RgbF32, static_cast<uint32_t>(values.size()), 1);
    // The plane index is ignored, so all three channels get the same value and any one of them can
    // be checked.
    return picture.fill<float>([&](uint32_t, uint32_t x, uint32_t) { return values[x]; });
}

// Reads row 0 only and keeps the order of the pixels, so the result lines up with the list given
// to `greyRow`.
std::vector<double> firstChannel(const Picture& picture)
{
    std::vector<double> samples;
    for (uint32_t x = 0; x < picture.width(); ++x)
        samples.push_back(getSamples(picture, x, 0)[0]);
    return samples;
}

TEST(OpenCLColor, RoundsTiesToEvenAndSaturatesWildValues)
{
    // With white at 128 the first two values are exact ties at codes 2.5 and 3.5. The plain 1.0 at
    // the end must still give 128, which shows that the wild values beside it do not disturb their
    // neighbours.
    const Picture input = greyRow({2.5f / 128, 3.5f / 128, NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 1.0f});
    ColorConvAdjustmentParam param = plainParam(RgbF32, Bgra8);
    param.out_black = 0;
    param.out_white = 128;
    for (const bool disableAos : {false, true}) {
        param.disable_aos = disableAos;
        // The tie at 2.5 goes to the even 2 in both forms of the kernel, whereas the CPU test
        // expects 3 for the same format. NaN ends as 0, like minus infinity.
        EXPECT_THAT(firstChannel(DeviceColor(input, param).run(input)),
                    testing::ElementsAre(2, 4, 0, 255, 0, 255, 0, 128));
    }
}

/// Both engines read codes with the same floats and the same correctly rounded operations, so without stages the
/// device gives the CPU's bits, on any conforming device. Narrow levels make the difference plain: at 63670 to 63675 a
/// code is 0.2, and a value near 13,000 changes with the last bit of the scale. The 10-bit RGB inputs take levels on
/// the video scale, up to 65535 for ARGB, where a pair one level apart spans 1.17 codes near code 67,000.
TEST(OpenCLColor, ReadsTheIntegerInputsAsTheCpuDoesAtAnyLevels)
{
    constexpr uint32_t kWidth = 16;
    // The whole picture is one stripe, so each run is exactly one launch. The count at the end of
    // the loop depends on this.
    constexpr ChainOptions kWholeDeviceEnds{
        .stripeRows = kHeight, .inputType = kDevice, .outputType = kDevice, .copyInput = false};
    // The seed is fixed, so every run of the test tries the same levels and a failure can be
    // repeated.
    std::mt19937 random(31);
    for (const VideoFormat format : {RgbU16, Yuv422U16, Yuv422U16SemiPlanar, V210, Ayuv16, R10k, Argb16}) {
        const uint32_t top = format == R10k || format == V210 ? 1023 : 65535;
        std::vector<std::pair<uint32_t, uint32_t>> levels{{64, 940}, {0, top}};
        if (top == 65535)
            levels.insert(levels.end(), {{10000, 10001}, {57418, 57419}, {27410, 27416}, {63670, 63675}});
        // By turns narrow and of any span.
        while (levels.size() < 200) {
            // An odd list size gives a span of 1 to 8 codes, an even one a span of 1 up to the top
            // code.
            const uint32_t span = levels.size() % 2 != 0 ? 1 + random() % 8 : 1 + random() % top;
            // Black is drawn so that white cannot pass the top: with a top of 1023 and a span of
            // 8, black is at most 1015 and white at most 1023. Black and white are also never
            // equal, so the span is never zero.
            const uint32_t black = random() % (top + 1 - span);
            levels.emplace_back(black, black + span);
        }

        const Picture flat = Picture(format, kWidth, kHeight).fill<uint16_t>([](auto...) { return 0x9A40; });
        for (const Picture& input : {noisePicture(format, kWidth, kHeight), flat}) {
            ColorConvAdjustmentParam param = plainParam(format, RgbF32);
            // The same class runs the CPU engine here, through host memory, so both chains get the
            // same picture and the same block.
            DeviceColor cpu(input, param, kHostEnds, BufferType::Host), device(input, param, kWholeDeviceEnds);
            ASSERT_EQ(cpu.initialize(), ModuleStatus::Ok) << cpu.error();
            ASSERT_EQ(device.initialize(), ModuleStatus::Ok) << device.error();
            const ClSpy spy;
            for (const auto& [black, white] : levels) {
                SCOPED_TRACE(testing::Message()
                             << "format " << toCode(format) << ", levels " << black << " to " << white);
                param.in_black = static_cast<uint16_t>(black);
                param.in_white = static_cast<uint16_t>(white);
                ASSERT_EQ(cpu.change(param), ModuleStatus::Ok) << cpu.error();
                ASSERT_EQ(device.change(param), ModuleStatus::Ok) << device.error();
                const Picture expected = cpu.run(input), developed = device.run(input);
                // From YCbCr the matrix adds values of thousands into small ones, which only the device's
                // agreement with the CPU bounds.
                if (format == RgbU16 || format == R10k || format == Argb16) {
                    EXPECT_TRUE(matchesModel(input, expected, param));
                }
                // The difference has to be exactly zero; a tolerance would hide a change in the
                // last bit, which is what the narrow levels are there to bring out.
                EXPECT_EQ(maxDifference<float>(developed, expected), 0);
            }
            // The spy lives through all levels of one picture. The CPU chain launches no kernel,
            // so the count is one for each pair of levels.
            EXPECT_EQ(spy.launches("kernel_color_conv"), levels.size());
        }
    }
}

TEST(OpenCLColor, LookupsTakeNaNAndInfinityToTheEndsOfTheirTables)
{
    // Each wild value has a tame partner at the same place: NaN and minus infinity go with -9,
    // infinity and 1e38 with 9. The model is given the tame row, so NaN is expected to behave like
    // a value below the table.
    const Picture wild = greyRow({NAN, -INFINITY, INFINITY, 1e38f}), tame = greyRow({-9, -9, 9, 9});
    const TestLook look;
    for (const bool cubeOnly : {false, true}) {
        ColorConvAdjustmentParam param = plainParam(RgbF32, Yuv444U16);
        // In the full look earlier stages may already have limited the value, so the cube is also
        // tested alone, where NaN and infinity reach it directly.
        if (cubeOnly)
            param.ict_lut3d = look.adjustment(RgbF32, Yuv444U16).ict_lut3d;
        else
            param = look.adjustment(RgbF32, Yuv444U16);
        EXPECT_TRUE(matchesModel(tame, DeviceColor(wild, param).run(wild), param, kLookTolerance));
    }
}

TEST(OpenCLColor, AnOverflowingPowerStaysWhite)
{
    const Picture input = greyRow({20.0f});
    ColorConvAdjustmentParam param = plainParam(RgbF32, Bgra8);
    // 20 to the power 100 is about 1e130, far beyond a float. If it became infinity, subtracting
    // one infinity from another would make NaN, which is stored as 0, so the white pixel would
    // turn black.
    param.asccdl = {true, 1, 1, 1, 1, 0, 0, 0, 100, 100, 100, 1};
    EXPECT_EQ(firstChannel(DeviceColor(input, param).run(input))[0], 255);
}

TEST(OpenCLColor, FollowsChangesOfTablesAndOfTheKernelsForm)
{
    const Picture input = noisePicture(RgbF32, 36, kHeight);
    const TestLook look;
    ColorConvAdjustmentParam param = look.adjustment(RgbF32, Bgra8);
    DeviceColor chain(input, param);
    ASSERT_EQ(chain.initialize(), ModuleStatus::Ok);
    // `param` is captured by reference, so each step edits it first and then calls this. The
    // counts are taken before the run, so they describe the change alone: the net number of device
    // objects it added, and the kernels it created.
    const auto expectChange = [&](long moreObjects, size_t newKernels) {
        const ClSpy spy;
        ASSERT_EQ(chain.change(param), ModuleStatus::Ok) << chain.error();
        EXPECT_EQ(spy.leakedReferences(), moreObjects);
        EXPECT_EQ(spy.calls("clCreateKernel"), newKernels);
        EXPECT_TRUE(matchesModel(input, chain.run(input), param, kLookTolerance));
    };

    // Green now has a table of its own within the stage, which takes one more buffer. The form of
    // the kernel stays the same, so no kernel is created.
    param.ict_lut1d.table_g = param.log2lin_lut1d.table_g;
    expectChange(+1, 0);
    // Red and green point at the same table here and share one buffer, so the one that green had
    // is released.
    param.ict_lut1d.table_g = param.ict_lut1d.table_r;
    expectChange(-1, 0);
    // Switching two cubes off neither frees their buffers nor needs another kernel.
    param.ict_lut3d.enable = param.copt_lut3d.enable = false;
    expectChange(0, 0);
    // The form of the kernel changes. One is created and the net count stays at zero, so the
    // previous one has been released.
    param.disable_aos = true;
    expectChange(0, 1);
    // Going back creates a kernel again, because the earlier one was not kept.
    param.disable_aos = false;
    expectChange(0, 1);
}

TEST(OpenCLColor, NeverConvertsWithHalfAChange)
{
    const Picture input = noisePicture(RgbF32, 5, kHeight);
    const TestLook look;
    const ColorConvDevelopmentParam before{plainParam(RgbF32, RgbF32)}, after = look.development(RgbF32, RgbF32);
    DeviceColor chain(input, before);
    ASSERT_EQ(chain.initialize(), ModuleStatus::Ok);
    // The failure ends with this lambda, so the runs that follow use working calls.
    const auto changeWithFailing = [&](const char* entryPoint) {
        const ClFailure failure(entryPoint);
        return chain.change(after);
    };

    // When the buffers cannot be created nothing has been replaced yet, so the module goes on
    // converting with the old block.
    EXPECT_EQ(changeWithFailing("clCreateBuffer"), ModuleStatus::ClError);
    EXPECT_TRUE(matchesModel(input, chain.run(input), before));

    Picture output;
    // A failed upload may leave the tables partly written. The module then refuses to run, where a
    // conversion would mix old and new values, until a later change succeeds.
    EXPECT_EQ(changeWithFailing("clEnqueueWriteBuffer"), ModuleStatus::ClError);
    EXPECT_EQ(chain.run(input, output), ModuleStatus::InvalidState);

    ASSERT_EQ(chain.change(after), ModuleStatus::Ok);
    EXPECT_TRUE(matchesModel(input, chain.run(input), after, kLookTolerance));
}

TEST(OpenCLColor, ReportsFailingCallsAndLeaksNothing)
{
    const struct {
        const char* entryPoint;
        cl_int code;
        ModuleStatus status;
        const char* text;
    } cases[] = {
        {"clBuildProgram", -11, ModuleStatus::ClError, "ColorConv: Failed to create program: -11"},
        {"clCreateKernel", -5, ModuleStatus::ClError, "Failed to clCreateKernel(): -5"},
        {"clGetKernelWorkGroupInfo", -5, ModuleStatus::ClError, "Failed to get work group size attribute"},
        {"clCreateBuffer", -4, ModuleStatus::ClAllocFailed, "Failed to clCreateBuffer(): -4"},
        {"clCreateBuffer", -6, ModuleStatus::OutOfMemory, "Failed to clCreateBuffer(): -6"},
        {"clEnqueueWriteBuffer", -5, ModuleStatus::ClError, "Failed to clEnqueueWriteBuffer(): -5"},
        {"clSetKernelArg", -5, ModuleStatus::ClError, "Failed to clSetKernelArg(): -5"},
        {"clEnqueueNDRangeKernel", -5, ModuleStatus::ClError, "Failed to clEnqueueNDRangeKernel(): -5"},
    };
    const Picture input = noisePicture(RgbF32, 5, 3);
    const TestLook look;
    // The result is not used. The call comes first so that setting up the shared device happens
    // under its real name and before any spy starts to count references.
    testDevice();
    // Under a name that no stored program matches, the program has to be built, so the failure of
    // `clBuildProgram` is actually reached.
    const FakeDeviceInfo name(CL_DEVICE_NAME, "A device without cached programs");
    for (const auto& [entryPoint, code, status, text] : cases) {
        const ClSpy spy;
        {
            DeviceColor chain(input, look.development(RgbF32, RgbF32), kHostEnds);
            // Declared after the chain, so it is destroyed before it and the chain cleans up with
            // working calls. The spy outside the braces outlives both and sees every release.
            const ClFailure failure(entryPoint, 0, code);
            Picture output;
            EXPECT_EQ(chain.run(input, output), status) << entryPoint;
            EXPECT_THAT(chain.error(), HasSubstr(text));
        }
        EXPECT_EQ(spy.leakedReferences(), 0) << entryPoint;
    }
}

TEST(OpenCLColor, ReportsTheLargestTablesOfEveryEnabledStage)
{
    const Picture input(RgbF32, 4, 1);
    // Preparing is enough to get the figure; no picture is converted.
    const auto deviceBytes = [&](const auto& param) {
        DeviceColor chain(input, param);
        EXPECT_EQ(chain.prepare(), ModuleStatus::Ok);
        return chain.memory().deviceBytes;
    };
    const TestLook look;
    EXPECT_EQ(deviceBytes(plainParam(RgbF32, RgbF32)), 0u);
    EXPECT_EQ(deviceBytes(look.development(RgbF32, RgbF32)), 0xC0000u + 4'599'936);
    // The sum is 6,291,456 + 524,288 + 13,799,808 = 20,615,552 bytes. It is fixed although the
    // look's curves differ in size, because each enabled stage is counted with its largest tables.
    EXPECT_EQ(deviceBytes(look.adjustment(RgbF32, RgbF32)), 8u * 0xC0000 + 2 * 0x40000 + 3 * 4'599'936);
}

TEST(OpenCLColor, GroupsStraddleRowsOnlyWhereThatIsHarmless)
{
    // At a width of 1 a group of four pixels covers four rows, and 13 rows leave one pixel over.
    const Picture input = noisePicture(RgbF32, 1, 13);
    ColorConvAdjustmentParam param = plainParam(RgbF32, Yuv444U16);
    DeviceColor chain(input, param);
    EXPECT_TRUE(matchesModel(input, chain.run(input), param));

    // Mirroring reverses pixels within a row, which a group spread over several rows cannot do, so
    // the change is refused.
    param.flip_h = true;
    EXPECT_EQ(chain.change(param), ModuleStatus::InvalidParameter);
    // 50 is not divisible by four, so groups would run into the padding at the end of a row. The
    // format cases use 52, which is accepted.
    EXPECT_EQ(DeviceColor(Picture(V210, 50, 4), plainParam(V210, RgbF32)).prepare(), ModuleStatus::InvalidParameter);
    EXPECT_EQ(DeviceColor(Picture(Yuv422U16, 7, 4), plainParam(Yuv422U16, RgbF32)).prepare(),
              ModuleStatus::InvalidParameter);
}

} // namespace
} // namespace talvo_plexa::test
