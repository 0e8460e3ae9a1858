#include "pipeline/platform.h"

#include <algorithm>
#include <chrono>
#include <emmintrin.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace talvo_plexa {
namespace {

void futex(std::atomic<uint32_t>& word, int operation, uint32_t value)
{
    syscall(SYS_futex, &word, operation, value, nullptr, nullptr, 0);
}

} // namespace

uint32_t getLogicalProcessorCount()
{
    return static_cast<uint32_t>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

std::string getOperatingSystemVersion()
{
    utsname system{};
    return uname(&system) == 0 ? std::string(system.sysname) + ' ' + system.release : "Linux";
}

bool Thread::start(Entry entry, void* argument)
{
    entry_ = entry;
    argument_ = argument;
    // A new thread inherits its creator's affinity mask on Linux, so there is nothing to copy.
    pthread_t handle;
    if (pthread_create(&handle, nullptr, threadEntry, this) != 0)
        return false;
    handle_ = handle;
    return true;
}

bool Thread::join()
{
    return !handle_ || pthread_join(*std::exchange(handle_, std::nullopt), nullptr) == 0;
}

void* Thread::threadEntry(void* self)
{
    const Thread& thread = *static_cast<Thread*>(self);
    thread.entry_(thread.argument_);
    return nullptr;
}

void EventHandle::signal()
{
    if (state_.exchange(Signalled, std::memory_order_release) == Sleeping)
        futex(state_, FUTEX_WAKE_PRIVATE, 1);
}

void EventHandle::wait()
{
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    // The gap between two stages is a few microseconds; waiting for a stripe's slowest share takes longer, and for
    // that the processor is offered to whoever else wants it.
    constexpr auto kSpin = 20us, kWatch = 500us;
    for (const Clock::time_point start = Clock::now(); state_.load(std::memory_order_relaxed) != Signalled;) {
        const Clock::duration waited = Clock::now() - start;
        if (waited > kWatch)
            break;
        waited < kSpin ? _mm_pause() : std::this_thread::yield();
    }

    for (uint32_t seen = Clear; state_.compare_exchange_strong(seen, Sleeping) || seen == Sleeping; seen = Clear)
        futex(state_, FUTEX_WAIT_PRIVATE, Sleeping);
    state_.exchange(Clear, std::memory_order_acquire);
}

} // namespace talvo_plexa
