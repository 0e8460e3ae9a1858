// Watches, and withholds, the memory and the threads that the library asks for. The linker routes the requests of
// everything in the test program through here, but not those of shared libraries such as the OpenCL runtime.
#pragma once

#include <cstddef>

namespace talvo_plexa::test {

enum class Resource { Memory, Thread };

/// How often any thread has asked for it so far.
size_t countRequests(Resource resource);
/// How many bytes of memory any thread has asked for so far, whether or not it got them.
size_t countRequestedBytes();

/// While it lives, one request of this thread fails, after `skipped` have been granted.
class Shortage {
public:
    Shortage(Resource resource, size_t skipped);
    ~Shortage();
    Shortage(const Shortage&) = delete;
    Shortage& operator=(const Shortage&) = delete;

    bool happened() const { return happened_; }

    /// Counts a request of `bytes` of memory, or of a thread, and answers whether it is to fail.
    static bool refuses(Resource resource, size_t bytes = 0);

private:
    Resource resource_;
    size_t skipped_;
    bool happened_ = false;
};

} // namespace talvo_plexa::test
