/*
 * Runs small noise pictures through real chains of modules and compares the results with what
 * shifted() works out directly. The parameterised Chain suite repeats its tests on the host, on
 * OpenCL buffers, and with overlapping transfers on buffers and images, while a ClSpy counts calls
 * and leaked references. ShiftModule makes a wrong margin row visible as a wrong output row; the
 * Delay modules add held stripes and worker threads. Further tests cover injected OpenCL failures,
 * reports, refused set-ups and thread clean-up.
 */
#include "pipeline/delay.h"
#include "pipeline/end_point.h"
#include "tests/pipeline/shift_module.h"
#include "tests/support/process.h"
#include "tests/support/test_chain.h"

#include <gmock/gmock.h>

namespace talvo_plexa::test {
namespace {

using enum BufferType;
using enum ModuleStatus;
using testing::ContainsRegex;
using testing::ElementsAre;

Picture noisy(VideoFormat format, uint32_t width, uint32_t height, uint32_t seed = 0)
{
    return Picture(format, width, height).fillWithNoise<uint8_t>(1, 100, seed);
}

// Works out the expected picture; rows from outside the input are zero. The sum is unsigned, so
// one comparison covers both ends: y = 1 with `rows` = -3 wraps to 4294967294, which is not below
// the height.
Picture shifted(const Picture& input, int32_t rows)
{
    return Picture(input.desc()).fill<uint8_t>([&](uint32_t p, uint32_t x, uint32_t y) {
        return y + rows < input.height(p) ? input.row<uint8_t>(p, y + rows)[x] : 0;
    });
}

/// Where a chain works, and whether its transfers overlap.
struct Place {
    const char* name;
    BufferType type;
    bool overlap;

    friend void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }
};

class Chain : public testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        // testDevice() runs before the spy exists, because a spy counts from its own construction
        // and TearDown() draws conclusions from the totals.
        if (type != Host)
            testDevice();
        spy.emplace();
    }
    void TearDown() override
    {
        EXPECT_EQ(spy->leakedReferences(), 0);
        EXPECT_EQ(spy->calls("clEnqueueWriteBuffer") != 0, type != Host);
        EXPECT_EQ(spy->calls("clEnqueueMarker") != 0, GetParam().overlap);
    }

    ChainOptions options(uint32_t stripeRows) const
    {
        return {.stripeRows = stripeRows, .overlap = GetParam().overlap};
    }

    // Adds a shift that reads from the place under test and writes to `type`, so an image is only
    // ever its input. The returned pointer identifies the module to setModuleParam().
    ICoreModule* addShift(TestChain& chain, const ShiftParam& param) const
    {
        // The host reaches an image only through a buffer.
        if (GetParam().type == ClImage)
            chain.add("Copy", createDelay(), ClBuffer, DelayParam{});
        return chain.add("Shift", makeModule<ShiftModule>(), GetParam().type, type, param);
    }

    /// An image must be four floats wide; elsewhere, rows of 14 bytes make margins that are no whole words.
    Picture picture(uint32_t height, uint32_t seed = 0) const
    {
        return noisy(GetParam().type == ClImage ? VideoFormat::RgbaF32 : VideoFormat::RgbU16, 7, height, seed);
    }

    const BufferType type = GetParam().type == Host ? Host : ClBuffer;
    std::optional<ClSpy> spy;
};

INSTANTIATE_TEST_SUITE_P(, Chain,
                         testing::Values(Place{"Host", Host, false}, Place{"ClBuffer", ClBuffer, false},
                                         Place{"ClBufferOverlap", ClBuffer, true},
                                         Place{"ClImageOverlap", ClImage, true}),
                         testing::PrintToStringParamName());

// With stripes of 4 rows, height 9 splits into 4 + 4 + 1. For a shift of 3, output rows 4 to 7
// need input rows 7 to 10: row 8 comes from the one-row last stripe, and rows 9 and 10 must read
// as zeros. A shift of 11 reaches across nearly three stripes.
TEST_P(Chain, MarginsHoldNeighboursOrZeros)
{
    constexpr uint32_t kStripeRows = 4;
    for (const BufferManagerType manager : {BufferManagerType::Margin, BufferManagerType::FullFrame}) {
        // One stripe; a last stripe shorter than the margin, in every slot; several laps of the ring.
        for (const uint32_t height : {3, 9, 12, 13, 17, 61}) {
            for (const int32_t rows : {-11, -4, -3, 3, 4, 11}) {
                TestChain chain(picture(height), options(kStripeRows));
                addShift(chain, {rows, manager});
                // The second frame has other noise, so rows left over from the first cannot pass
                // for its neighbours.
                for (const uint32_t frame : {0, 1}) {
                    const Picture input = picture(height, frame);
                    ASSERT_EQ(chain.run(input), shifted(input, rows)) << height << " rows by " << rows;
                }
            }
        }
    }
}

TEST(Executor, WorkersShareTheCopyOfWideMargins)
{
    // On the host, margins of several chunks, the last of them partial, over several laps of the ring.
    for (const int32_t rows : {-11, 11}) {
        const Picture input = noisy(VideoFormat::RgbU16, 3001, 100);
        TestChain chain(input, {.stripeRows = 16, .threads = 5});
        chain.add("Shift", makeModule<ShiftModule>(), Host, Host, ShiftParam{rows});
        ASSERT_EQ(chain.run(input), shifted(input, rows)) << rows << " rows";
    }
}

TEST_P(Chain, DelayedStripesDrainAndBypassedModulesAreSkipped)
{
    const Picture input = noisy(VideoFormat::RgbaF32, 5, 50);
    TestChain chain(input, options(4));
    chain.add("Delay", createDelay(), type, DelayParam{.delay = 2, .threads = 3});
    ICoreModule* shift = chain.add("Shift", makeModule<ShiftModule>(), type, ShiftParam{2});
    addShift(chain, {-1});

    for (const bool bypassed : {false, true, false}) {
        // This comes before setModuleParam(), because ShiftModule::initialize() stores any
        // parameters it is handed and would overwrite newer ones.
        ASSERT_EQ(chain.initialize(), Ok);
        const ShiftParam param{.rows = 2, .bypassed = bypassed};
        ASSERT_EQ(chain.pipeline().setModuleParam(shift, &param), Ok);
        // The expected shifts are nested, since moving by 2 and then by -1 is not a move by 1:
        // output row 0 is zero, whereas a single shift would put input row 1 there.
        EXPECT_EQ(chain.run(input), shifted(shifted(input, bypassed ? 0 : 2), -1));
    }
    EXPECT_EQ(spy->launches("kernel_copy") != 0, type != Host);
}

TEST_P(Chain, AFrameAfterAFailedOneIsWhole)
{
    for (const BufferManagerType manager : {BufferManagerType::Margin, BufferManagerType::FullFrame}) {
        const Picture input = picture(32);
        TestChain chain(input, options(4));
        chain.add("Delay", createDelay(), type, DelayParam{.delay = 1, .threads = 1});
        ICoreModule* shift = addShift(chain, {3, manager});
        ASSERT_EQ(chain.initialize(), Ok);

        // Lets each stripe fail once: 32 rows in stripes of 4 take 8 calls of process() with
        // margins, while a full-frame input arrives in one call, so only index 0 exists.
        for (int32_t stripe = 0; stripe < (manager == BufferManagerType::Margin ? 8 : 1); ++stripe) {
            ShiftParam param{.rows = 3, .failingStripe = stripe};
            chain.pipeline().setModuleParam(shift, &param);
            Picture output;
            const ClSpy failedFrame;
            EXPECT_EQ(chain.run(picture(32, 1), output), Failed);
            EXPECT_EQ(failedFrame.calls("clFinish"), type == Host         ? 0u
                                                     : GetParam().overlap ? 3u
                                                                          : 1u)
                << "a queue was left running";
            EXPECT_EQ(chain.error(), "Shift: stripe " + std::to_string(stripe) + " failed");

            // Stripes count from 0, so -1 matches none. The chain is not initialized again, and
            // the failed frame had other noise, so a stripe left over from it would show in this
            // output.
            param.failingStripe = -1;
            chain.pipeline().setModuleParam(shift, &param);
            EXPECT_EQ(chain.run(input), shifted(input, 3));
        }
    }
}

TEST(OpenCLChain, SurvivesTheFailureOfAnyCall)
{
    const Picture input = noisy(VideoFormat::RgbU16, 8, 10);
    const DevicePicture output(input);
    const UserBuffers in = input.userBuffers(), out = output.userBuffers();
    const auto build = [&] {
        auto chain =
            std::make_unique<TestChain>(input, ChainOptions{.stripeRows = 4, .overlap = true, .outputType = ClBuffer});
        chain->add("Copy", createDelay(), Host, DelayParam{.threads = 1});
        chain->add("Shift", makeModule<ShiftModule>(), ClBuffer, ShiftParam{1});
        chain->add("Copy", createDelay(), Host, DelayParam{.threads = 1});
        return chain;
    };
    // Without this check the test could pass without testing anything: a chain that fails before
    // its first OpenCL call would end the loop below at once.
    ASSERT_EQ(build()->initialize(), Ok);

    const ClSpy spy;
    // Breaks one OpenCL call per round, each time one call later, until a round ends without
    // reaching its call number and failedCall() is empty.
    for (size_t call = 0;; ++call) {
        const auto chain = build();
        // Declared after the chain and so destroyed before it, which keeps injected failures out
        // of the chain's clean-up.
        const ClFailure failure("", call);
        const ModuleStatus initialized = chain->initialize();
        const ModuleStatus status = initialized == Ok ? chain->pipeline().runFrame(&in, &out) : initialized;
        const std::string failed = failure.failedCall();
        if (failed.empty())
            break;
        // A refused binary is no failure.
        EXPECT_EQ(status == Ok, failed == "clCreateProgramWithBinary" || failed == "clBuildProgram") << failed;
        // Once initialized, the same chain must deliver the next frame whole, even if the frame
        // before it broke off halfway.
        if (initialized == Ok) {
            ASSERT_EQ(chain->run(input), shifted(input, 1)) << "after " << failed;
        }
    }
    EXPECT_EQ(spy.leakedReferences(), 0);
}

TEST(OpenCLChain, CopiesBetweenTheCallersBuffersAtAnyOffset)
{
    // Stripes of 20 bytes and a last one of 4: whole units, tails, and offsets that the kernel cannot address.
    const Picture input = noisy(VideoFormat::Rgba8, 1, 26);
    TestChain chain(input, {.stripeRows = 5, .inputType = ClBuffer, .outputType = ClBuffer, .copyInput = false});
    chain.add("Copy", createDelay(), ClBuffer, DelayParam{.delay = 2});
    const ClSpy spy;
    EXPECT_EQ(chain.run(input), input);
    // The 26 rows make six stripes, at offsets 0, 20, 40, 60, 80 and 100, but only two kernel
    // launches are expected for all of them.
    EXPECT_EQ(spy.launches("kernel_copy"), 2u);
}

/// What a test prints into a `FILE`.
class PrintedText {
public:
    ~PrintedText()
    {
        std::fclose(file);
        std::free(text_);
    }
    // The text is up to date only after a flush, and later output may move the buffer, so the
    // caller gets a copy.
    std::string str() const { return std::fflush(file), std::string(text_); }

private:
    char* text_ = nullptr;
    size_t size_ = 0;

public:
    // Declared after text_ and size_, because members are initialized in order of declaration:
    // otherwise their initializers would run after open_memstream() had taken their addresses and
    // could wipe what it stored.
    FILE* const file = open_memstream(&text_, &size_);
};

TEST(OpenCLChain, ReportsItsTransfersMemoryAndTimes)
{
    const Picture input = noisy(VideoFormat::RgbU16, 8, 8);
    testDevice();
    const ClSpy spy;
    // Declared before the chain, which is given its FILE and so has to be gone before that closes.
    // The inner block ends the chain ahead of the checks on the text and on leaked references.
    PrintedText printed;
    {
        TestChain chain(input, {.stripeRows = 4, .overlap = true, .clProfile = printed.file});
        chain.add("Shift", makeModule<ShiftModule>(), ClBuffer, ShiftParam{1});
        ASSERT_EQ(chain.initialize(), Ok);
        EXPECT_THAT(chain.pipeline().getModuleNames(),
                    ElementsAre("StartPoint", "Upload", "Shift", "Download", "EndPoint"));
        // Three planes of four slots and two margin rows before the module, and of two slots after it.
        EXPECT_EQ(chain.memory().deviceBytes, 3u * 16 * (4 * 4 + 2 + 2 * 4));
        EXPECT_EQ(chain.memory().hostBytes, 0u);

        chain.pipeline().enableTiming();
        chain.run(input);
        chain.run(input);
        chain.pipeline().printTimings(printed.file);
    }
    EXPECT_THAT(printed.str(), ContainsRegex("total 12 events.\n +name\t +queued.*\n +write\t +0\t.*\n +read\t"));
    EXPECT_THAT(printed.str(),
                ContainsRegex("Total frames 2\n +name\tget src\tget dst\tprocess\n +StartPoint\t.*\n +finish\t"));
    EXPECT_EQ(spy.leakedReferences(), 0);
}

TEST(Executor, RefusesChainsThatCannotWork)
{
    const Picture input = noisy(VideoFormat::RgbaF32, 4, 4);
    TestChain fromImage(input);
    fromImage.add("Shift", makeModule<ShiftModule>(), ClBuffer, ClImage, ShiftParam{1});
    EXPECT_EQ(fromImage.prepare(), InvalidParameter);
    EXPECT_EQ(fromImage.error(), "Download: Invalid parameter on line 57");

    TestChain noThreads(input);
    noThreads.add("Idle", createDelay(), Host, DelayParam{});
    EXPECT_EQ(noThreads.initialize(), InvalidParameter);
    EXPECT_EQ(noThreads.error(), "Idle: Invalid number of threads 0");
    // The failed initialize() leaves the pipeline prepared, so preparing it again is refused.
    EXPECT_EQ(noThreads.pipeline().prepare(nullptr, nullptr), InvalidState);
    EXPECT_EQ(noThreads.error(), "Next src buffer template must be UNKNOWN");

    ModulePipeline pipeline;
    EXPECT_EQ(pipeline.registerModule("Nothing", nullptr, Host, Host, makeModuleParam(0)), OutOfMemory);
    // 2^20 by 16384 pixels of 16 bytes are 2^38 bytes, far beyond a 32-bit size, so prepare() has
    // to refuse the frame instead of letting its size wrap.
    const EndPointParam huge{VideoFormat::RgbaF32, {1 << 20}, {16384}, {16384}};
    pipeline.registerModule("StartPoint", createEndPoint(), Host, Host, makeModuleParam(huge));
    pipeline.registerModule("EndPoint", createEndPoint(), Host, Host, makeModuleParam(huge));
    EXPECT_EQ(pipeline.prepare(nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(pipeline.setModuleParam(nullptr, &huge), Unsupported);
    EXPECT_EQ(pipeline.runFrame(nullptr, nullptr), InvalidParameter);
}

TEST(Executor, GivesUpOnAModuleThatNeverFinishes)
{
    // Without the caller's input, the start point commits empty buffers for ever.
    ModulePipeline pipeline;
    pipeline.configure({.userInput = false, .userOutput = false});
    const EndPointParam param{VideoFormat::Rgba8, {16}, {4}, {4}};
    pipeline.registerModule("StartPoint", createEndPoint(), Host, Host, makeModuleParam(param));
    pipeline.registerModule("EndPoint", createEndPoint(), Host, Host, makeModuleParam(param));
    ASSERT_EQ(pipeline.prepare(nullptr, nullptr), Ok);
    ASSERT_EQ(pipeline.initialize(nullptr, nullptr), Ok);
    // The frame can never end, so the point is that runFrame() returns at all and names the place
    // where it gave up.
    EXPECT_EQ(pipeline.runFrame(nullptr, nullptr), InvalidState);
    EXPECT_STREQ(pipeline.getErrorMessage(), "Invalid module status at or before StartPoint");
}

TEST(Executor, LeavesNoThreadBehind)
{
    const Picture input = noisy(VideoFormat::RgbU16, 700, 100);
    const auto run = [&](uint32_t threads, auto whileAlive) {
        TestChain chain(input, {.copyInput = false});
        chain.add("Copy", createDelay(), Host, DelayParam{.threads = 2});
        chain.add("Copy", createDelay(), Host, DelayParam{.threads = threads});
        EXPECT_EQ(chain.run(input), input);
        // Runs while the chain still exists, because its worker threads are expected to go when it
        // does.
        whileAlive();
    };
    // A sanitizer starts a thread of its own along with the first.
    run(2, [] {});
    const size_t before = settledThreadCount();
    // Four workers, of which this thread is one, serve both stages.
    run(9, [&] { EXPECT_EQ(settledThreadCount(before + 3), before + 3); });
    EXPECT_EQ(settledThreadCount(before), before);
}

} // namespace
} // namespace talvo_plexa::test
