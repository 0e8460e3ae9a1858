// The filters of the fixed-ratio resizers, on miniature rasters in the real executor.
#include "pipeline/delay.h"
#include "resize/cl_resizer.h"
#include "resize/cpu_resizer.h"
#include "tests/resize/fixed_model.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

using enum ResizeFamily;
using enum VideoFormat;

/// Runs a raster of the test's choice in place of the large one that its pattern number stands for.
template <class Module>
class Miniature final : public Module {
public:
    explicit Miniature(const ResizePattern& pattern) : pattern_(pattern) {}

private:
    // Ignores the number it is asked for, so the module under test takes its raster from the copy
    // held here, which lives as long as the module.
    const ResizePattern* findPattern(uint32_t) const override { return &pattern_; }

    ResizePattern pattern_;
};

// One filter family on a small raster. `across` and `down` are the tables that the model filters
// with, kUnfiltered where that direction keeps its size; `kernel` is the OpenCL kernel that must
// be seen to run. Other tests pick entries of kCases by index, so their order matters.
struct Case {
    const char* name;
    ResizePattern pattern;
    const FilterTable *across, *down;
    const char* kernel;
    VideoFormat format = RgbF32;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Widths end within a block of groups, and heights within a group.
// clang-format off
const Case kCases[] = {
    {"HalfVertical", {21, 136, 25, 136, 50, HalfVertical}, &kUnfiltered, &kVertical2to1, "oclResizer_deana"},
    {"Half", {8, 136, 25, 272, 50, Half}, &kHorizontal2to1, &kVertical2to1, "oclResizer_div2"},
    {"FourToThree", {17, 144, 38, 192, 51, FourToThree}, &kHorizontal4to3, &kVertical4to3, "oclResizer_6k"},
    {"SixteenToFifteen", {11, 240, 58, 256, 56, SixteenToFifteen, 3}, &kHorizontal16to15, &kVertical16to15,
     "oclResizer_15", RgbU16},
    {"ThirtyTwoToFifteen", {10, 240, 34, 512, 60, ThirtyTwoToFifteen, 3}, &kHorizontal32to15, &kVertical32to15,
     "oclResizer_32"},
    {"Dsq130", {22, 232, 52, 241, 54, Dsq130, 6}, &kHorizontal27to26, &kVertical27to20, "oclResizer_26f"},
    {"Dsq200", {24, 360, 52, 243, 54, Dsq200, 6}, &kHorizontal27to40, &kVertical27to20, "oclResizer_26", RgbU16},
    {"VerticalDsq", {23, 72, 52, 72, 54, VerticalDsq, 6}, &kUnfiltered, &kVertical27to20, "oclResizer_26", RgbU16},
};
// clang-format on

/// Columns and lines around the region: none, fewer than the filters reach, and more.
constexpr std::pair<int, int> kMargins[] = {{0, 0}, {7, 3}, {34, 46}};

ResizerParam makeParam(const ResizePattern& pattern, uint32_t threads = 1)
{
    return {.proc_pattern = pattern.number, .threads = threads, .black = kModelBlack, .white = kModelWhite};
}

// Returns the CPU's picture for an input. The thread count and stripe height must not change it,
// which lets the tests compare runs bit for bit. The frame goes through the same chain twice, so
// state left behind by the first run shows up as a difference.
Picture resizeOnCpu(const ResizePattern& pattern, const Picture& input, InstructionSet set = bestInstructionSet(),
                    uint32_t threads = 1, uint32_t stripeRows = 64)
{
    // Stays in force for the whole function, so that it covers the module's creation and both
    // runs. The check of instructionSet() below makes sure that the module really used this set
    // and not a lesser one.
    const InstructionSetLimit limit(set);
    TestChain chain(input, {.stripeRows = stripeRows});
    auto* module = static_cast<CpuResizer*>(chain.add("CpuResizer", makeModule<Miniature<CpuResizer>>(pattern),
                                                      BufferType::Host, makeParam(pattern, threads)));
    chain.add("Copy", createDelay(), BufferType::Host, DelayParam{.threads = 1});
    const Picture output = chain.run(input);
    EXPECT_EQ(module->engine()->instructionSet(), set);
    EXPECT_EQ(chain.run(input), output) << "second frame";
    return output;
}

// Asks the model for each output sample on its own, so no stripe, thread or block boundary can
// influence the result. The picture is RgbF32 even where the input is RgbU16.
Picture resizeWithModel(const ResizePattern& raster, const FamilyFilters& filters, const Picture& input)
{
    const ResizeModel model{raster.width,       raster.height,    raster.regionWidth, raster.regionHeight,
                            filters.horizontal, filters.vertical, raster.barRows};
    return Picture(RgbF32, raster.width, raster.height).fill<float>([&](uint32_t p, int x, int y) {
        const auto source = [&](int column, int line) { return getLevel(input, p, column, line); };
        return model.sample(source, input.width(), input.height(), x, y);
    });
}

class FixedFilter : public testing::TestWithParam<Case> {
protected:
    // The input exceeds the region by the margins: the Half raster with {7, 3} gets 272 + 7 = 279
    // columns and 50 + 3 = 53 lines.
    Picture makeInput(std::pair<int, int> margins) const
    {
        const Case& c = GetParam();
        return makePatchyPicture(c.format, c.pattern.regionWidth + margins.first,
                                 c.pattern.regionHeight + margins.second);
    }
};

TEST_P(FixedFilter, EveryCpuBackEndMatchesTheModelHoweverTheWorkIsCut)
{
    const ResizePattern& pattern = GetParam().pattern;
    for (const auto& margins : kMargins) {
        SCOPED_TRACE(testing::PrintToString(margins));
        const Picture input = makeInput(margins);
        const Picture expected = resizeWithModel(pattern, {GetParam().across, GetParam().down}, input);
        for (const InstructionSet set : {InstructionSet::Scalar, InstructionSet::Sse2, InstructionSet::Avx}) {
            if (set > bestInstructionSet())
                continue;
            SCOPED_TRACE(toString(set));
            // 256 rows hold even the tallest input, 60 + 46 = 106 lines, in one stripe. This uncut
            // picture may differ from the model by the tolerance; the runs below, with more
            // threads and with stripes of 1 and 17 rows, must equal it exactly.
            const Picture output = resizeOnCpu(pattern, input, set, 1, 256);
            EXPECT_LT(maxDifference<float>(output, expected), kModelTolerance);
            EXPECT_EQ(resizeOnCpu(pattern, input, set, 2, 1), output);
            EXPECT_EQ(resizeOnCpu(pattern, input, set, 7, 17), output);
        }
        // Sse2 and the best set must agree to the last bit; Scalar is tied to them only through
        // the model's tolerance.
        EXPECT_EQ(resizeOnCpu(pattern, input, InstructionSet::Sse2), resizeOnCpu(pattern, input));
    }
}

TEST_P(FixedFilter, OpenCLGivesTheCpusPictureBitForBit)
{
    const ResizePattern& pattern = GetParam().pattern;
    // Each chain is paired with the margins of the same index, so kMargins needs at least as many
    // entries. The three cover the caller's own device buffers in stripes of 16, the whole frame
    // in one stripe, and overlapping transfers in stripes of 13.
    const ChainOptions kChains[] = {
        {.stripeRows = 16, .inputType = BufferType::ClBuffer, .outputType = BufferType::ClBuffer, .copyInput = false},
        {.stripeRows = 256},
        {.stripeRows = 13, .overlap = true}};

    for (size_t i = 0; i < std::size(kChains); ++i) {
        const Picture input = makeInput(kMargins[i]);
        const ClSpy spy;
        TestChain chain(input, kChains[i]);
        chain.add("Resizer", makeModule<Miniature<Resizer>>(pattern), BufferType::ClBuffer, makeParam(pattern));
        EXPECT_EQ(chain.run(input), resizeOnCpu(pattern, input)) << i;
        EXPECT_GT(spy.launches(GetParam().kernel), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, FixedFilter, testing::ValuesIn(kCases), testing::PrintToStringParamName());

TEST(FixedFilterOpenCL, BothDevicesFinishTheTallestFramesOfEveryFamily)
{
    // A few columns of the real patterns, from frames as tall as the cameras' and in the stripes that each device gets.
    for (const auto& [number, height] : {std::pair{10u, 2160},
                                         {10u, 2204},
                                         {14u, 4408},
                                         {17u, 4408},
                                         {18u, 4408},
                                         {19u, 4408},
                                         {28u, 2160},
                                         {30u, 2204}}) {
        SCOPED_TRACE(testing::Message() << "pattern " << number << " from " << height << " lines");
        ResizePattern pattern = *getResizePattern(number);
        // Narrows the raster to 8 columns at about the same ratio, rounded up: 512 to 240 would
        // give 4096 / 240, so 18 columns. The region has to be computed first, while `width` still
        // holds the old value.
        pattern.regionWidth = ceilDiv(8 * pattern.regionWidth, pattern.width);
        pattern.width = 8;
        const Picture input = makePatchyPicture(RgbF32, pattern.regionWidth, height);
        const Picture onCpu = resizeOnCpu(pattern, input);
        const Picture expected = resizeWithModel(pattern, getFamilyFilters(*pattern.family), input);
        EXPECT_LT(maxDifference<float>(onCpu, expected), kModelTolerance);

        const ClSpy spy;
        TestChain chain(input, {.stripeRows = 256});
        chain.add("Resizer", makeModule<Miniature<Resizer>>(pattern), BufferType::ClBuffer, makeParam(pattern));
        EXPECT_EQ(chain.run(input), onCpu);
        EXPECT_GT(spy.launches(), 0u);
    }
}

TEST(FixedFilterOpenCL, RunsInSmallWorkGroupsWithTheNvidiaOptions)
{
    const ResizePattern& pattern = kCases[4].pattern;
    const Picture input = makePatchyPicture(RgbF32, pattern.regionWidth, pattern.regionHeight);
    testDevice();
    // The fakes must be in place before the chain sets up its kernels, and they outlive it, hence
    // the order of these declarations.
    const FakeDeviceInfo vendor(CL_DEVICE_VENDOR, "NVIDIA"), groups(CL_DEVICE_MAX_WORK_GROUP_SIZE, cl_ulong{14});
    TestChain chain(input);
    chain.add("Resizer", makeModule<Miniature<Resizer>>(pattern), BufferType::ClBuffer, makeParam(pattern));
    EXPECT_LT(maxDifference<float>(chain.run(input), resizeOnCpu(pattern, input)), kModelTolerance);
}

TEST(FixedFilterOpenCL, RefusesAStripeShorterThanTheFilter)
{
    const ResizePattern& pattern = kCases[1].pattern;
    const Picture input(RgbF32, pattern.regionWidth, pattern.regionHeight);
    TestChain chain(input, {.stripeRows = 4});
    chain.add("Resizer", makeModule<Miniature<Resizer>>(pattern), BufferType::ClBuffer, makeParam(pattern));
    Picture output;
    // The failure has to come back as a status from run(), not as a picture with wrong rows at the
    // stripe borders.
    EXPECT_EQ(chain.run(input, output), ModuleStatus::InvalidState);
}

// The model shares the tables with the resizers; these two tests check the tables themselves.

TEST(FilterTables, EveryPhaseHasUnitGainAndSitsOnItsGrid)
{
    // The weights of a phase must add up to 1, and their centre of gravity must lie where the
    // output falls in the input: firstPosition + output * inputs / outputs. For 4:3, output 2
    // belongs at 8 / 3 = 2.667. `tolerance` is how far off, in input samples, a table may be; 0
    // demands equality.
    const struct {
        const FilterTable& table;
        int inputs, outputs;
        double firstPosition, tolerance;
    } kGrids[] = {
        {kHorizontal2to1, 2, 1, 0, 0},
        {kVertical2to1, 2, 1, 0, 0},
        {kHorizontal4to3, 4, 3, 0, 0.001},
        {kVertical4to3, 4, 3, 0, 0.001},
        {kHorizontal16to15, 16, 15, 0, 0.01},
        {kVertical16to15, 16, 15, 4 / 15.0, 0.01},
        {kHorizontal32to15, 32, 15, 0, 0.01},
        {kVertical32to15, 32, 15, 8 / 15.0, 0.03},
        {kHorizontal27to26, 27, 26, 0.096, 0.02},
        {kHorizontal27to40, 27, 40, -0.1625, 0.2},
        {kVertical27to20, 27, 20, 0.175, 0.03},
    };
    for (const auto& [table, inputs, outputs, firstPosition, tolerance] : kGrids) {
        // Goes one output past the period: output 3 of 4:3 uses phase 0 again, but its first tap
        // must have moved on by 4 inputs.
        for (int output = 0; output <= outputs; ++output) {
            double gain = 0, position = 0;
            for (int tap = 0; tap < table.taps; ++tap) {
                const double weight = table.phases[output % outputs].weights[tap];
                gain += weight;
                position += weight * (table.firstTap(output) + tap);
            }
            SCOPED_TRACE(testing::Message() << inputs << ':' << outputs << ", output " << output);
            EXPECT_NEAR(gain, 1, 4e-6);
            EXPECT_NEAR(position, firstPosition + 1.0 * output * inputs / outputs, tolerance);
        }
    }
}

TEST(FilterTables, GiveTheValuesWorkedOutByHand)
{
    using Signal = float (*)(int position);
    const Signal step40 = [](int i) { return i >= 40 ? 1.0f : 0.0f; };
    const Signal step61 = [](int i) { return i >= 61 ? 1000.0f : 0.0f; };
    const Signal at0 = [](int i) { return i == 0 ? 1.0f : 0.0f; };
    const Signal at41 = [](int i) { return i == 41 ? 1.0f : 0.0f; };
    const Signal ramp = [](int i) { return static_cast<float>(i); };
    const Signal lowPeak = [](int i) { return i == 27 ? 0.97f : 0.0f; };
    const Signal highPeak = [](int i) { return i == 27 ? 0.98f : 0.0f; };
    const Signal infinityAt17 = [](int i) { return i == 17 ? INFINITY : 0.25f; };

    // Each entry feeds one signal in one direction and lists consecutive outputs from firstOutput
    // on. A ramp shows positions: output 11 of the vertical 16:15 filter falls on 4 / 15 + 11 * 16
    // / 15 = 12. For Half, at0 gives 12706 / 16384 = 0.775513 at output 0, just as step40 does at
    // output 20, centred on column 40: the edge column also stands in for the columns beyond it.
    const struct {
        const ResizePattern& pattern;
        bool vertical;
        Signal signal;
        int firstOutput;
        std::vector<double> values;
    } kWorked[] = {
        {kCases[1].pattern, false, step40, 18, {0, 0, 0.775513, 1, 1}},
        {kCases[1].pattern, false, at41, 19, {0, 0.300537, 0.300537, 0}},
        {kCases[1].pattern, false, at0, 0, {12706 / 16384.0}},
        {kCases[1].pattern, true, at0, 0, {12700 / 16384.0}},
        {kCases[2].pattern, false, ramp, 6, {8, 9.3323975, 10.6676025}},
        {kCases[2].pattern, true, at0, 0, {14326 / 16384.0}},
        {kCases[3].pattern, false, at0, 0, {1, -86 / 2043.0}},
        {kCases[3].pattern, false, infinityAt17, 15, {0.25}},
        {kCases[3].pattern, true, ramp, 11, {12}},
        {kCases[4].pattern, false, step61, 26, {0, 0, 126.098633, 1000, 1000}},
        {kCases[6].pattern, false, lowPeak, 39, {0, 0.97}},
        {kCases[6].pattern, false, highPeak, 39, {0, 0.98 * 1.338455}},
    };
    for (const auto& worked : kWorked) {
        const ResizePattern& pattern = worked.pattern;
        Picture input(RgbF32, pattern.regionWidth, pattern.regionHeight);
        // The signal is constant in the other direction, where a filter of unit gain leaves it
        // alone, so only the filter under test shapes the result.
        input.fill<float>([&](uint32_t, int x, int y) { return worked.signal(worked.vertical ? y : x); });
        const Picture output = resizeOnCpu(pattern, input);
        for (int i = worked.firstOutput; const double value : worked.values) {
            // Skips the bar rows above the picture. Rows are taken to follow one another without
            // gaps, so i * width steps down column 0.
            const float* picture = output.row<float>(0, pattern.barRows);
            // The tolerance grows with values above 1, in line with float precision: 0.001 for an
            // expected 1000.
            EXPECT_NEAR(picture[worked.vertical ? i * pattern.width : i], value, 1e-6 * std::max(value, 1.0))
                << "case " << &worked - kWorked << ", output " << i;
            ++i;
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
