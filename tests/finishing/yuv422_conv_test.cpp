/*
 * Checks the conversion of 4:4:4 rows to 4:2:2, planar 16-bit or V210, on scalar, SSE2 and OpenCL
 * back ends. The parameterised tests run pictures through a chain with one conversion stage,
 * unpack the output into codes per plane, and hold these against a double-precision model or
 * values worked out by hand. The others compare the CPU paths directly, or make thread creation or
 * one OpenCL call fail. Limits, spies and injected failures act by scope, so the order of local
 * objects matters.
 */
#include "finishing/yuv422_conv.h"
#include "finishing/yuv422_row.h"
#include "tests/support/test_chain.h"

#include <gmock/gmock.h>

#include <cmath>
#include <pthread.h>

namespace talvo_plexa::test {
namespace {

using enum VideoFormat;
using testing::ElementsAre;

// The order counts: onDevice() takes everything from OpenCL on as a device back end, and PrintTo()
// indexes its names by value.
enum class BackEnd { Scalar, Sse2, OpenCL, CallersClBuffer };

void PrintTo(BackEnd backEnd, std::ostream* out)
{
    constexpr const char* kNames[] = {"Scalar", "Sse2", "OpenCL", "CallersClBuffer"};
    *out << kNames[static_cast<int>(backEnd)];
}

/// Y, U and V codes of one output row, padding included.
using Codes = PerPlane<std::vector<int>>;

Codes unpackRow(const Picture& picture, uint32_t y)
{
    Codes codes;
    if (picture.format() == V210) {
        // Successive 10-bit fields run U, Y, V, Y, three to a word from the lowest bits up. Field
        // 4 is thus the middle of word 1, and U again.
        constexpr int kPlaneOfField[] = {1, 0, 2, 0};
        for (uint32_t field = 0; field < picture.lineBytes() / 4 * 3; ++field) {
            const uint32_t word = picture.row<uint32_t>(0, y)[field / 3];
            const uint32_t shifted = word >> field % 3 * 10; // The last field shows any stray top bits.
            codes[kPlaneOfField[field % 4]].push_back(field % 3 == 2 ? shifted : shifted & 1023);
        }
        return codes;
    }
    for (uint32_t p = 0; p < 3; ++p)
        codes[p].assign(picture.row<uint16_t>(p, y), picture.row<uint16_t>(p, y) + picture.lineBytes(p) / 2);
    return codes;
}

int to10Bits(int sample)
{
    // Halves go up, and the cap catches the carry: (65535 + 32) >> 6 is 1024, one more than 10
    // bits hold.
    return std::min(1023, (sample + 32) >> 6);
}

/// The filter in double precision, not rounded.
template <class SampleAt>
double lowPass(int centre, int width, SampleAt sampleAt)
{
    // Indexed by distance from the centre. The numerators add up to 9028 + 2 * 3678 = 16384, so a
    // flat row keeps its value.
    constexpr int kNumerators[] = {9028, 4924, -683, -1021, 367, 218, -117, -25, 15};
    double sum = 0;
    for (int k = -8; k <= 8; ++k)
        sum += sampleAt(std::clamp(centre + k, 0, width - 1)) * (kNumerators[std::abs(k)] / 16384.0);
    return sum;
}

class Yuv422 : public testing::TestWithParam<BackEnd> {
protected:
    static bool onDevice() { return GetParam() >= BackEnd::OpenCL; }

    static std::unique_ptr<TestChain> makeChain(const Picture& input, const Yuv422ConvParam& param)
    {
        const BufferType ends = GetParam() == BackEnd::CallersClBuffer ? BufferType::ClBuffer : BufferType::Host;
        auto chain = std::make_unique<TestChain>(
            input, ChainOptions{.stripeRows = 2, .inputType = ends, .outputType = ends, .copyInput = false});
        if (onDevice())
            chain->add("Yuv422Conv", createYuv422Conv(), BufferType::ClBuffer, param);
        else
            chain->add("CpuYuv422Conv", createCpuYuv422Conv(), BufferType::Host, param);
        return chain;
    }

    /// One row with these samples in all three planes.
    static Codes convertRow(const std::vector<int>& samples, VideoFormat format, uint32_t maxValue = 65535)
    {
        Picture input(Yuv444U16, static_cast<uint32_t>(samples.size()), 1);
        input.fill<uint16_t>([&](uint32_t, uint32_t x, uint32_t) { return samples[x]; });
        return unpackRow(makeChain(input, {1, format, maxValue})->run(input), 0);
    }

    static testing::AssertionResult rowMatchesModel(const Picture& input, const Picture& output, uint32_t y)
    {
        const int width = static_cast<int>(input.width());
        const bool v210 = output.format() == V210;
        const Codes codes = unpackRow(output, y);
        for (uint32_t p = 0; p < 3; ++p) {
            const uint16_t* row = input.row<uint16_t>(p, y);
            const int step = p == 0 ? 1 : 2;
            for (int i = 0; i < std::ssize(codes[p]); ++i) {
                // Chroma sample i sits on column 2i, and indices past the picture stay at the last
                // one: at width 5, chroma samples 2 and 3 both map to column 4.
                const int x = std::min(i, (width - 1) / step) * step;
                double expected, slack = 0.52; // Rounding, and a sum in single precision.
                // V210 padding must be zero, while planar padding repeats the last sample. For
                // V210 chroma the device reduces samples to 10 bits before filtering, but the CPU
                // filters 16-bit samples and then divides by 64, so each needs a model of its own.
                if (v210 && i * step >= width)
                    expected = 0;
                else if (p == 0)
                    expected = v210 ? to10Bits(row[x]) : row[x];
                else if (v210 && onDevice())
                    expected = lowPass(x, width, [&](int at) { return to10Bits(row[at]); });
                else
                    expected = lowPass(x, width, [&](int at) { return row[at]; }) / (v210 ? 64 : 1);
                if (std::abs(codes[p][i] - std::clamp(expected, 0.0, v210 ? 1023.0 : 65535.0)) > slack)
                    return testing::AssertionFailure() << "sample " << i << " of plane " << p << " in row " << y
                                                       << " is " << codes[p][i] << ", not " << expected;
            }
        }
        return testing::AssertionSuccess();
    }

private:
    InstructionSetLimit limit_{GetParam() == BackEnd::Scalar ? InstructionSet::Scalar : InstructionSet::Sse2};
};

TEST_P(Yuv422, MatchesTheModelAtAwkwardWidthsOverManyStripesAndFrames)
{
    // 19 rows in stripes of two make 10 stripes, the last of one row.
    constexpr uint32_t kHeight = 19, kStripes = 10;
    for (const VideoFormat format : {Yuv422U16, V210}) {
        for (const uint32_t width : {1, 2, 3, 5, 6, 14, 16, 47, 48, 49, 50, 769, 774, 800}) {
            SCOPED_TRACE(testing::Message() << "format " << toCode(format) << ", width " << width);
            Picture input(Yuv444U16, width, kHeight);
            const auto chain = makeChain(input, {width % 2 * 12, format}); // Thread counts outside 1 to 8.
            const char* kernel = format != V210 ? "yuv422_conv_planar"
                                 : width % 48   ? "yuv422_conv_v210_ex"
                                                : "yuv422_conv_v210";
            for (uint32_t frame = 0; frame < 2; ++frame) {
                const ClSpy spy;
                const Picture output = chain->run(input.fillWithNoise<uint16_t>(0, 65536, frame));
                for (uint32_t y = 0; y < kHeight; ++y)
                    ASSERT_TRUE(rowMatchesModel(input, output, y));
                // V210 takes one launch a stripe and planar output two, so 10 or 20 a frame; the
                // CPU back ends must launch nothing.
                EXPECT_EQ(spy.launches(kernel), onDevice() ? kStripes * (format == V210 ? 1 : 2) : 0);
            }
        }
    }
}

TEST_P(Yuv422, AnImpulseShowsTheTapsAndEachBackEndRoundsTiesItsOwnWay)
{
    std::vector<int> row(32, 401);
    // Column 16 is even, so the impulse is centred on chroma sample 8, and only the taps at even
    // distances show.
    row[16] += 8192;
    // 401 plus half of the numerators 15, -117, 367, -683 and 9028.
    const bool toEven = GetParam() == BackEnd::Sse2;
    // At distance 8 the sum is 401 + 7.5 = 408.5, which becomes 408 or 409. At distance 2 it is
    // 401 - 341.5 = 59.5, which is 60 either way and so needs no variable.
    const int outer = toEven ? 408 : 409, second = toEven ? 342 : 343, third = toEven ? 584 : 585;
    EXPECT_THAT(convertRow(row, Yuv422U16)[1], ElementsAre(401, 401, 401, 401, outer, second, third, 60, 4915, 60,
                                                           third, second, outer, 401, 401, 401));
}

TEST_P(Yuv422, CapsOvershootingChromaButNotLuma)
{
    std::vector<int> row(16, 0);
    std::fill(row.begin() + 7, row.end(), 1023);
    row[15] = 1024;
    const Codes codes = convertRow(row, Yuv422U16, 1023);
    EXPECT_EQ(codes[0], row);
    // The step starts at column 7. Column 2 sees only the taps from distance 5 on: 91 / 16384 *
    // 1023 = 5.7, hence 6. At column 8 the sum is 17630 / 16384 * 1023 = 1100.8, capped to 1023.
    // Negative sums, as at columns 0 and 4, become 0.
    EXPECT_THAT(codes[2], ElementsAre(0, 6, 0, 230, 1023, 994, 1023, 1022));
}

TEST_P(Yuv422, ReducesV210LumaWithHalvesUpAndSaturation)
{
    std::vector<int> row{65535, 65503, 65440, 65439, 32, 31};
    row.resize(16);
    std::vector<int> luma = convertRow(row, V210)[0];
    luma.resize(6);
    EXPECT_THAT(luma, ElementsAre(1023, 1023, 1023, 1022, 1, 0));
}

TEST_P(Yuv422, RefusesOtherFormatsAndChanges)
{
    const Picture input(Yuv444U16, 4, 2);
    EXPECT_EQ(makeChain(Picture(RgbU16, 4, 2), {})->prepare(), ModuleStatus::InvalidParameter);
    const auto chain = makeChain(input, {1, R210});
    EXPECT_EQ(chain->prepare(), ModuleStatus::InvalidParameter);
    // Only the end is compared, because it fits the names of both the device and the CPU stage.
    EXPECT_THAT(chain->error(), testing::EndsWith("Yuv422Conv: parameter error."));

    const ModulePtr module = onDevice() ? createYuv422Conv() : createCpuYuv422Conv();
    const Yuv422ConvParam param;
    EXPECT_EQ(module->setParam(&param), ModuleStatus::InvalidParameter);
    EXPECT_STREQ(module->getErrorMessage(), "setParam errors");
}

INSTANTIATE_TEST_SUITE_P(, Yuv422,
                         testing::Values(BackEnd::Scalar, BackEnd::Sse2, BackEnd::OpenCL, BackEnd::CallersClBuffer),
                         testing::PrintToStringParamName());

TEST(CpuYuv422, Sse2GivesTheScalarCodesAtAWidthThatIsNoMultipleOf16)
{
    // Long enough for sums to come within a rounding error of a tie; one plane swings between the extremes.
    constexpr uint32_t kWidth = 40001;
    Picture input(Yuv444U16, kWidth, 1);
    input.fill<uint16_t>([](uint32_t p, uint32_t x, uint32_t y) {
        return 65535 * (p == 2 ? std::round(Picture::noise(p, x, y)) : Picture::noise(p, x, y));
    });
    const auto convert = [&](InstructionSet set, uint32_t maxValue) {
        // The limit comes before the context so that it governs the choice of path; the
        // expectation below ensures that two different paths are compared.
        const InstructionSetLimit limit(set);
        const Yuv422RowContext context(kWidth, Yuv422U16, maxValue);
        EXPECT_EQ(context.usesSse2(), set == InstructionSet::Sse2);
        Picture output(Yuv422U16, kWidth, 1);
        Yuv422Job job;
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            job.src[p] = input.row<uint16_t>(p, 0);
            job.dst[p] = output.row<std::byte>(p, 0);
        }
        context.convertRow(job, 0);
        return output;
    };
    // The impulse test expects the two to differ on ties at width 32, a multiple of 16. Width
    // 40001 leaves a remainder of 1, and here the codes must be equal.
    for (const uint32_t maxValue : {65535, 40000})
        EXPECT_EQ(convert(InstructionSet::Sse2, maxValue), convert(InstructionSet::Scalar, maxValue));
}

TEST(CpuYuv422, AWorkerThatCannotStartFailsInitialization)
{
    TestChain chain(Picture(Yuv444U16, 4, 2), {.copyInput = false});
    chain.add("CpuYuv422Conv", createCpuYuv422Conv(), BufferType::Host, Yuv422ConvParam{.threads = 2});

    pthread_attr_t usual, impossible;
    pthread_getattr_default_np(&usual);
    pthread_attr_init(&impossible);
    // No address space has room for a stack of 2^60 bytes, so a thread created with the default
    // attributes cannot start meanwhile.
    pthread_attr_setstacksize(&impossible, size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    const ModuleStatus status = chain.initialize();
    // The defaults belong to the whole process, so they are restored before later tests need
    // threads.
    pthread_setattr_default_np(&usual);

    EXPECT_EQ(status, ModuleStatus::InvalidState);
    EXPECT_EQ(chain.error(), "CpuYuv422Conv: Failed to init CPU processing");
}

TEST(OpenCLYuv422, ReportsFailingCallsAndLeaksNothing)
{
    const Picture input(Yuv444U16, 4, 2);
    testDevice();
    const FakeDeviceInfo name(CL_DEVICE_NAME, "A device without cached programs");
    for (const std::string call :
         {"clBuildProgram", "clCreateKernel", "clEnqueueCopyBuffer", "clSetKernelArg", "clEnqueueNDRangeKernel"}) {
        // The spy outlives the block below, so references are counted after the chain has released
        // its own.
        const ClSpy spy;
        {
            TestChain chain(input);
            chain.add("Yuv422Conv", createYuv422Conv(), BufferType::ClBuffer, Yuv422ConvParam{});
            // Declared after the chain and so destroyed before it: the call fails during the run,
            // but works again when the chain is torn down.
            const ClFailure failure(call);
            Picture output;
            EXPECT_EQ(chain.run(input, output), ModuleStatus::ClError);
            EXPECT_EQ(chain.error(),
                      "Yuv422Conv: Failed to " + (call == "clBuildProgram" ? "create program" : call + "()") + " : -5");
        }
        EXPECT_EQ(spy.leakedReferences(), 0) << call;
    }
}

} // namespace
} // namespace talvo_plexa::test
