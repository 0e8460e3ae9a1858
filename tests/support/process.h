// Questions about the test's own process.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace talvo_plexa::test {

/// Threads that have not begun to end. `pthread_join` returns as soon as the thread that ends wakes its joiner, which
/// is before the kernel has taken its memory and long before it leaves the list of tasks; by then, though, the kernel
/// has marked it as exiting (PF_EXITING in the flags of its `stat`).
inline size_t countThreads()
{
    constexpr unsigned long kExiting = 0x4;
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        // The name, in parentheses, may hold spaces; the flags are the seventh field after it. A task that is gone
        // before it is read counts as ended.
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(line.substr(nameEnd + 1));
        std::string field;
        for (int i = 0; i < 6; ++i)
            fields >> field;
        unsigned long flags = 0;
        count += fields >> flags && (flags & kExiting) == 0;
    }
    return count;
}

/// `countThreads()` once it has settled: as soon as it is `expected`, or when it has not changed for a while, or after
/// about a second. Threads that the runtime or a sanitizer starts and ends on their own time come and go meanwhile; a
/// thread that is left running stays, and fails the comparison a second later.
inline size_t settledThreadCount(std::optional<size_t> expected = std::nullopt)
{
    using namespace std::chrono_literals;
    constexpr int kSteadyLooks = 10;
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    size_t count = countThreads();
    for (int steady = 0; count != expected && steady < kSteadyLooks && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(1ms);
        const size_t now = countThreads();
        // With an expected count, only reaching it ends the wait early.
        steady = now == count && !expected ? steady + 1 : 0;
        count = now;
    }
    return count;
}

} // namespace talvo_plexa::test
