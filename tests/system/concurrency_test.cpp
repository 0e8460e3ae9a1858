/*
 * Checks that handles working at the same time on different threads produce the same pictures as a
 * handle working alone. Every choice goes to two threads, a latch releases all threads at once,
 * and the results are then compared with a run on the calling thread. The OpenCL test also
 * requires that kernels were launched.
 */
#include "tests/system/jobs.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace talvo_plexa::test {
namespace {

using enum JobKind;

Picture wholeLife(JobChoice choice)
{
    const std::unique_ptr<Job> job = makeJob(choice);
    EXPECT_EQ(job->initialize(), RESULT_OK) << job->error();
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(job->run(), RESULT_OK) << job->error();
    return job->output;
}

/// The threads come first, so that they also race for whatever the process sets up on first use.
void expectIndependence(const std::vector<JobChoice>& choices)
{
    std::vector<Picture> together(2 * choices.size());
    std::latch start(std::ssize(together));
    std::vector<std::jthread> hosts;
    for (size_t i = 0; i < together.size(); ++i) {
        hosts.emplace_back([&, i] {
            start.arrive_and_wait();
            // Neighbouring threads share a choice: of eight, threads 6 and 7 both take choices[3].
            // Each writes only its own element, so no lock is needed.
            together[i] = wholeLife(choices[i / 2]);
        });
    }
    // Destroying a jthread joins it, so all pictures are complete before the comparison.
    hosts.clear();

    for (size_t i = 0; i < choices.size(); ++i) {
        const Picture alone = wholeLife(choices[i]);
        EXPECT_EQ(together[2 * i], alone);
        EXPECT_EQ(together[2 * i + 1], alone);
    }
}

TEST(Instances, RunSideBySide)
{
    expectIndependence({{SmallDevelopment}, {SmallAdjustment}, {FixedRatio}, {DoubleBayer}});
}

TEST(Instances, ShareAnOpenCLDevice)
{
    const ClSpy spy;
    expectIndependence({{SmallDevelopment, true}, {SmallAdjustment, true}});
    EXPECT_NE(spy.launches(), 0u);
}

} // namespace
} // namespace talvo_plexa::test
