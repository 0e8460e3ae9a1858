// What the library asks of the operating system, apart from loading the OpenCL runtime.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <pthread.h>
#include <string>

namespace talvo_plexa {

uint32_t getLogicalProcessorCount();

/// The system's name and release, as "Linux 6.1.0".
std::string getOperatingSystemVersion();

/// A thread that runs with its creator's processor affinity, and that reports a failed start instead of throwing.
class Thread {
public:
    using Entry = void (*)(void* argument);

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { join(); }

    [[nodiscard]] bool start(Entry entry, void* argument);

    /// Waits for the thread to end, if one was started.
    bool join();

private:
    static void* threadEntry(void* self);

    std::optional<pthread_t> handle_;
    Entry entry_ = nullptr;
    void* argument_ = nullptr;
};

/// An auto-reset event for one waiting thread, created unsignalled. What was written before `signal` is visible after
/// the `wait` that it ends.
class EventHandle {
public:
    void signal();
    /// Watches for a moment before it sleeps, since within a frame the next signal is seldom far off.
    void wait();

private:
    enum State : uint32_t { Clear, Signalled, Sleeping };

    std::atomic<uint32_t> state_ = Clear;
};

} // namespace talvo_plexa
