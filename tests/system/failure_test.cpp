// Whatever fails, and wherever: the right code, nothing left behind, and a handle that goes on working.
// Memory that is left behind shows in the AddressSanitizer build.

#include "control/size.h"
#include "opencl/api.h"
#include "pipeline/platform.h"
#include "tests/support/process.h"
#include "tests/system/jobs.h"
#include "tests/system/resources.h"

#include <gmock/gmock.h>

#include <malloc.h>

namespace talvo_plexa::test {
namespace {

using enum JobKind;
using testing::AnyOf;

class WithJob : public testing::TestWithParam<JobChoice> {
protected:
    void SetUp() override
    {
        job = makeJob(GetParam());
        const ClSpy firstFrame;
        expected = frameOfNewChain();
        ASSERT_EQ(firstFrame.launches() != 0, GetParam().onDevice);
        threads_ = settledThreadCount();
        spy_.emplace();
    }

    void TearDown() override
    {
        job->deinitialize();
        EXPECT_EQ(frameOfNewChain(), expected);
        EXPECT_EQ(spy_->leakedReferences(), 0);
        EXPECT_EQ(settledThreadCount(threads_), threads_);
    }

    Picture frame()
    {
        job->output = Picture(job->output.desc());
        EXPECT_EQ(job->run(), RESULT_OK) << job->error();
        return job->output;
    }

    Picture frameOfNewChain()
    {
        EXPECT_EQ(job->initialize(), RESULT_OK) << job->error();
        Picture picture = frame();
        job->deinitialize();
        return picture;
    }

    std::unique_ptr<Job> job;
    Picture expected;

private:
    size_t threads_ = 0;
    std::optional<ClSpy> spy_;
};

/// Runs `operation` with its first request for the resource refused, then its second, until it gets all it asks for.
template <class Operation, class Check>
void withEachShortage(Resource resource, Operation operation, Check check)
{
    for (size_t granted = 0;; ++granted) {
        std::optional<Shortage> shortage(std::in_place, resource, granted);
        const int result = operation();
        const bool happened = shortage->happened();
        shortage.reset();
        if (!happened) {
            EXPECT_EQ(result, RESULT_OK);
            return;
        }
        SCOPED_TRACE("after " + std::to_string(granted) + " were granted");
        check(result);
    }
}

/// The same for OpenCL calls. One whose failure the library can work around may end in success.
template <class Operation, class Check>
void withEachClFailure(Operation operation, Check check)
{
    for (size_t call = 0;; ++call) {
        std::optional<ClFailure> failure(std::in_place, "", call);
        const int result = operation();
        const std::string failed = failure->failedCall();
        failure.reset();
        if (failed.empty()) {
            EXPECT_EQ(result, RESULT_OK);
            return;
        }
        SCOPED_TRACE(failed + ", call " + std::to_string(call));
        check(result, failed);
    }
}

using Shortages = WithJob;

TEST_P(Shortages, OfMemoryFailQueriesAndInitialisationCleanly)
{
    const auto outOfMemory = [&](int result) {
        EXPECT_EQ(result, RESULT_OUT_OF_MEMORY) << job->error();
        ASSERT_FALSE(job->isInitialized());
    };
    withEachShortage(
        Resource::Memory, [&] { return job->getAttribute(); }, outOfMemory);
    withEachShortage(
        Resource::Memory, [&] { return job->initialize(); }, outOfMemory);
}

TEST_P(Shortages, OfThreadsFailInitialisationCleanly)
{
    withEachShortage(
        Resource::Thread, [&] { return job->initialize(); },
        [&](int result) {
            EXPECT_THAT(result, AnyOf(RESULT_OUT_OF_MEMORY, RESULT_INTERNAL_ERROR)) << job->error();
            ASSERT_FALSE(job->isInitialized());
        });
}

TEST_P(Shortages, CannotTouchAFrameWhichAsksForNothing)
{
    ASSERT_EQ(job->initialize(), RESULT_OK);
    const size_t memory = countRequests(Resource::Memory), threads = countRequests(Resource::Thread);
    const int results = job->run() | job->run();
    EXPECT_EQ(countRequests(Resource::Memory), memory);
    EXPECT_EQ(countRequests(Resource::Thread), threads);
    EXPECT_EQ(results, RESULT_OK);
}

INSTANTIATE_TEST_SUITE_P(, Shortages,
                         testing::Values(JobChoice{SmallDevelopment}, JobChoice{SmallAdjustment}, JobChoice{FixedRatio},
                                         JobChoice{DoubleBayer}, JobChoice{SmallDevelopment, true}),
                         testing::PrintToStringParamName());

TEST(Shortage, OfMemoryGivesANullHandle)
{
    const auto check = []<class Handle>(Handle* (*create)()) {
        withEachShortage(
            Resource::Memory,
            [&] { return Owned<Handle>(create(), Handle::destroy) ? RESULT_OK : RESULT_OUT_OF_MEMORY; },
            [](int result) { EXPECT_EQ(result, RESULT_OUT_OF_MEMORY); });
    };
    check(TalvoPlexa::create);
    check(TalvoPlexaInternal::create);
    check(ColorAdjustment::create);
}

/// A picture that covers no whole pixel of its output is refused before the chain takes memory or device objects for
/// it, and with the answer of a dry run.
TEST(Shortage, ThinPicturesAreRefusedBeforeAnythingIsTaken)
{
    const auto sliver = [](Size picture, Size output, uint32_t processMode, bool onDevice) {
        AdjustRequest request =
            adjustRequest(picture.width, picture.height, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
        request.resizer->output_width = output.width;
        request.resizer->output_height = output.height;
        request.control.process_mode = processMode;
        return onDevice ? request.onDevice() : request;
    };
    // Their chains would take gigabytes on the CPU and a hundred megabytes on the device: taller stripes take more.
    const AdjustRequest requests[] = {
        sliver({60000, 3}, {8000, 5000}, 0x5000000, false),
        sliver({3, 16384}, {1, 4}, 0, true),
        sliver({3, 16384}, {1, 4}, 0x4000000, true),
    };
    constexpr size_t kFewBytes = 64 << 20;
    for (const AdjustRequest& request : requests) {
        SCOPED_TRACE(testing::Message() << request.color->input_format << ", on device "
                                        << request.control.device_mode);
        Adjuster asked, started;
        PlexaAttribute2 attribute{};
        const std::string answer = asked.outcome(asked.getAttribute(request, attribute));
        EXPECT_THAT(answer, testing::HasSubstr("cover no whole pixel"));

        const size_t bytes = countRequestedBytes();
        const ClSpy spy;
        EXPECT_EQ(started.outcome(started.initialize(request)), answer);
        EXPECT_LT(countRequestedBytes() - bytes, kFewBytes);
        EXPECT_EQ(spy.calls(), spy.calls("clGetDeviceInfo"));
    }
}

using FailingInitialisation = WithJob;

TEST_P(FailingInitialisation, EndsCleanlyAtAnyCall)
{
    const auto check = [&](int result, const std::string& call) {
        EXPECT_EQ(job->isInitialized(), result == RESULT_OK);
        const std::string error = job->error();
        if (result == RESULT_OK) {
            // A cached binary is optional, and so are the answers that only choose between variants.
            EXPECT_THAT(call, AnyOf("clCreateProgramWithBinary", "clBuildProgram", "clGetDeviceInfo",
                                    "clGetKernelWorkGroupInfo"));
        } else if (result == RESULT_INTERNAL_ERROR) {
            // These two stages have one status for whatever the device refuses.
            EXPECT_TRUE(error.starts_with("Debayer: ") || error.starts_with("Resizer: ")) << error;
        } else {
            EXPECT_THAT(result, AnyOf(RESULT_OPENCL_ERROR, RESULT_OPENCL_ALLOC_ERROR)) << error;
        }
        job->deinitialize();
    };
    withEachClFailure([&] { return job->initialize(); }, check);
}

INSTANTIATE_TEST_SUITE_P(, FailingInitialisation,
                         testing::Values(JobChoice{SmallDevelopment, true}, JobChoice{SmallAdjustment, true},
                                         JobChoice{FixedRatio, true}, JobChoice{DoubleBayer, true}),
                         testing::PrintToStringParamName());

using FailingFrame = WithJob;

TEST_P(FailingFrame, IsReportedAndTheNextIsWhole)
{
    ASSERT_EQ(job->initialize(), RESULT_OK);
    frame();
    withEachClFailure([&] { return job->run(); },
                      [&](int result, const std::string& call) {
                          // The framework reports a failed transfer, flush or margin refresh as an internal error.
                          EXPECT_THAT(result, AnyOf(RESULT_OPENCL_ERROR, RESULT_INTERNAL_ERROR));
                          // The arguments of one launch all fail alike, and there are many.
                          if (call != "clSetKernelArg") {
                              ASSERT_EQ(frame(), expected);
                          }
                      });
}

INSTANTIATE_TEST_SUITE_P(, FailingFrame,
                         testing::Values(JobChoice{SmallDevelopment, true}, JobChoice{SmallAdjustment, true}),
                         testing::PrintToStringParamName());

using LongRun = WithJob;

TEST_P(LongRun, KeepsMemoryFlat)
{
    ASSERT_EQ(job->initialize(), RESULT_OK);
    const auto bytesAfter = [&](int frames) {
        for (int i = 0; i < frames; ++i)
            EXPECT_EQ(job->run(), RESULT_OK);
        return mallinfo2().uordblks;
    };
    const size_t settled = bytesAfter(20);
    const ClSpy spy;
    // Each of the OpenCL runtime's threads slowly fills an allocator cache of its own, which counts as memory in use.
    // They outlive the test that started them, so a host job after a device job in one process sees them too.
    const bool runtimeThreads = GetParam().onDevice || isOpenCLAvailable();
    const size_t slack = runtimeThreads ? getLogicalProcessorCount() * (32 << 10) : 1 << 10;
    EXPECT_LT(bytesAfter(1000), settled + slack);
    EXPECT_EQ(spy.leakedReferences(), 0);
}

INSTANTIATE_TEST_SUITE_P(, LongRun, testing::Values(JobChoice{SmallDevelopment}, JobChoice{SmallAdjustment, true}),
                         testing::PrintToStringParamName());

} // namespace
} // namespace talvo_plexa::test
