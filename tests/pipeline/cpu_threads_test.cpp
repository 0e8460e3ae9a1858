/*
 * Checks how `CpuThreads` splits items among workers and what state those workers run in. `create`
 * fixes the function, its context, the number of threads and the chunk size; `run` then hands the
 * function ranges of items, as a thread index, a first item and a count, and may be called again
 * and again. The tests read what the workers wrote without a lock, relying on `run` to return only
 * when every job is done.
 */
#include "pipeline/cpu_threads.h"

#include <gmock/gmock.h>

#include <latch>
#include <mutex>
#include <sched.h>
#include <xmmintrin.h>

namespace talvo_plexa {
namespace {

using Range = std::pair<uint32_t, uint32_t>;

class CpuThreadsTest : public testing::Test {
protected:
    std::vector<Range> rangesOf(uint32_t threads, uint32_t chunk, uint32_t total)
    {
        ranges_.clear();
        CpuThreads pool;
        EXPECT_EQ(pool.create<&CpuThreadsTest::record>(this, threads, chunk), 0u);
        EXPECT_EQ(pool.run(total), 0u);
        // The workers record their ranges in whatever order they finish, so only the sorted list
        // can be compared.
        std::ranges::sort(ranges_);
        return ranges_;
    }

private:
    void record(uint32_t, uint32_t first, uint32_t count)
    {
        const std::lock_guard lock(mutex_);
        ranges_.emplace_back(first, count);
    }

    std::mutex mutex_;
    std::vector<Range> ranges_;
};

TEST_F(CpuThreadsTest, SplitsItemsIntoSharesOrChunks)
{
    using Ranges = std::vector<Range>;
    // A share is the number of items divided by the threads, rounded up: 10 / 4 gives 3, and the
    // last thread gets the 1 that is left. With 2 items the share is 1, and the other two threads
    // are still called, with a count of 0.
    EXPECT_EQ(rangesOf(4, CpuThreads::kStaticShares, 10), (Ranges{{0, 3}, {3, 3}, {6, 3}, {9, 1}}));
    EXPECT_EQ(rangesOf(4, CpuThreads::kStaticShares, 2), (Ranges{{0, 1}, {1, 1}, {2, 0}, {3, 0}}));
    EXPECT_EQ(rangesOf(2, 33280, 70000), (Ranges{{0, 33280}, {33280, 33280}, {66560, 3440}}));
    // The start after the second chunk would be 2^32, which wraps to 0 in 32 bits. It must not
    // begin the items anew.
    EXPECT_EQ(rangesOf(3, 0x80000000, 0xFFFFFFFF), (Ranges{{0, 0x80000000}, {0x80000000, 0x7FFFFFFF}}));
    EXPECT_EQ(rangesOf(2, 4, 0), Ranges{});
    EXPECT_EQ(rangesOf(0, CpuThreads::kStaticShares, 10), Ranges{});
}

TEST(CpuThreads, EveryRunIsCompleteWhenItReturns)
{
    std::array<uint32_t, 7> counts{};
    // The counters are not atomic, so this holds only while ranges do not overlap and no run
    // reaches into the next.
    const WorkerFn increment = [](void* context, uint32_t, uint32_t first, uint32_t count) {
        for (uint32_t i = first; i < first + count; ++i)
            ++static_cast<uint32_t*>(context)[i];
        return 0u;
    };
    for (const uint32_t chunk : {0, 1}) {
        counts = {};
        CpuThreads pool;
        ASSERT_EQ(pool.create(increment, counts.data(), 5, chunk), 0u);
        for (uint32_t run = 1; run <= 500; ++run) {
            pool.run(counts.size());
            ASSERT_THAT(counts, testing::Each(run));
        }
    }
}

TEST(CpuThreads, WorkersRunAtOnceWithTheirCreatorsAffinity)
{
    cpu_set_t original, single;
    sched_getaffinity(0, sizeof original, &original);
    CPU_ZERO(&single);
    CPU_SET(sched_getcpu(), &single);

    struct Meeting {
        // Opens only when three calls are in progress at once. If one thread did two of the jobs
        // in turn, the test would hang and not fail.
        std::latch everyone{3};
        std::array<cpu_set_t, 3> affinity{};
    } meeting;
    const WorkerFn attend = [](void* context, uint32_t threadIndex, uint32_t, uint32_t) {
        auto& [everyone, affinity] = *static_cast<Meeting*>(context);
        sched_getaffinity(0, sizeof(cpu_set_t), &affinity[threadIndex]);
        everyone.arrive_and_wait();
        return 0u;
    };
    CpuThreads pool;
    sched_setaffinity(0, sizeof single, &single);
    EXPECT_EQ(pool.create(attend, &meeting, 3, CpuThreads::kStaticShares), 0u);
    // Restored before `run`, so the single CPU found below can only come from the time of
    // `create`.
    sched_setaffinity(0, sizeof original, &original);
    pool.run(3);
    EXPECT_TRUE(CPU_EQUAL(&meeting.affinity[1], &single));
    EXPECT_TRUE(CPU_EQUAL(&meeting.affinity[2], &single));
}

TEST(CpuThreads, JobsRoundToNearestWhateverTheHostDoes)
{
    // Floats from 2^24 up are 2 apart, so 2^24 + 1.5 becomes 2^24 + 2 when rounded to nearest, but
    // 2^24 when rounded down.
    const WorkerFn roundUpwardsIfNearest = [](void* value, uint32_t, uint32_t, uint32_t) {
        *static_cast<float*>(value) += 0x1p24f;
        return 0u;
    };
    float value = 1.5f;
    CpuThreads pool;
    ASSERT_EQ(pool.create(roundUpwardsIfNearest, &value, 1, 1), 0u);
    _MM_SET_ROUNDING_MODE(_MM_ROUND_DOWN);
    pool.run(1);
    // The job has its own rounding mode, and the caller must find the one it had set.
    EXPECT_EQ(_MM_GET_ROUNDING_MODE(), unsigned{_MM_ROUND_DOWN});
    _MM_SET_ROUNDING_MODE(_MM_ROUND_NEAREST);
    EXPECT_EQ(value, 0x1p24f + 2);
}

} // namespace
} // namespace talvo_plexa
