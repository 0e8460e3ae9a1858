/*
 * Counts the requests for memory and threads, and can refuse a chosen one. The wrappers at the end
 * rely on the linker's --wrap option, which sends calls of a function to __wrap_ and keeps the
 * original as __real_. Each asks Shortage::refuses() first, then fails in the manner of its
 * function or passes the call on. The counters belong to all threads but the active Shortage to
 * one, so requests of other threads are counted and not refused.
 */
#include "tests/system/resources.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <pthread.h>

namespace talvo_plexa::test {
namespace {

std::atomic<size_t> requests[2], requestedBytes;
thread_local Shortage* shortage = nullptr;

} // namespace

size_t countRequests(Resource resource)
{
    return requests[static_cast<int>(resource)];
}

size_t countRequestedBytes()
{
    return requestedBytes;
}

Shortage::Shortage(Resource resource, size_t skipped) : resource_(resource), skipped_(skipped)
{
    // A thread has one at a time: a second would displace the first, and its end would leave none.
    shortage = this;
}

Shortage::~Shortage()
{
    shortage = nullptr;
}

bool Shortage::refuses(Resource resource, size_t bytes)
{
    requests[static_cast<int>(resource)].fetch_add(1, std::memory_order_relaxed);
    requestedBytes.fetch_add(bytes, std::memory_order_relaxed);
    // The order matters: only a request for the right resource uses up a skip. With skipped_ at 2,
    // two requests see 2 and 1 and are granted, and the third sees 0 and is refused. From then on
    // happened_ stops the test before the counter is read again.
    if (!shortage || shortage->resource_ != resource || shortage->happened_ || shortage->skipped_-- > 0)
        return false;
    return shortage->happened_ = true;
}

} // namespace talvo_plexa::test

using talvo_plexa::test::Resource;
using talvo_plexa::test::Shortage;

// The failure may be a value or a throw expression, since the conditional operator accepts either.
#define WRAP(Result, name, parameters, arguments, resource, bytes, failure)                                            \
    extern "C" Result __real_##name parameters;                                                                        \
    extern "C" [[gnu::visibility("default")]] Result __wrap_##name parameters                                          \
    {                                                                                                                  \
        return Shortage::refuses(Resource::resource, bytes) ? (failure) : __real_##name arguments;                     \
    }

// clang-format off
WRAP(int, pthread_create, (pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p), (t, a, f, p), Thread, 0, EAGAIN)
WRAP(void*, malloc, (size_t n), (n), Memory, n, nullptr)
// The forms of operator new.
WRAP(void*, _Znwm, (size_t n), (n), Memory, n, throw std::bad_alloc())
WRAP(void*, _Znam, (size_t n), (n), Memory, n, throw std::bad_alloc())
WRAP(void*, _ZnwmSt11align_val_t, (size_t n, std::align_val_t a), (n, a), Memory, n, throw std::bad_alloc())
WRAP(void*, _ZnamSt11align_val_t, (size_t n, std::align_val_t a), (n, a), Memory, n, throw std::bad_alloc())
WRAP(void*, _ZnwmRKSt9nothrow_t, (size_t n, const std::nothrow_t& t), (n, t), Memory, n, nullptr)
WRAP(void*, _ZnamRKSt9nothrow_t, (size_t n, const std::nothrow_t& t), (n, t), Memory, n, nullptr)
WRAP(void*, _ZnwmSt11align_val_tRKSt9nothrow_t, (size_t n, std::align_val_t a, const std::nothrow_t& t), (n, a, t), Memory, n, nullptr)
// clang-format on
