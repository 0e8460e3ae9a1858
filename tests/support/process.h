// Questions about the test's own process.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace talvo_plexa::test {

/// Threads that have not ended. One that has just been joined may still be listed, but has no memory any more.
inline size_t countThreads()
{
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        size_t pages = 0;
        std::ifstream(task.path() / "statm") >> pages;
        count += pages != 0;
    }
    return count;
}

} // namespace talvo_plexa::test
