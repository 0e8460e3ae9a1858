/*
 * Resolves the OpenCL entry points by name with dlopen and dlsym into one static table. loadOpenCL
 * does this under a mutex and keeps the answer, a failure included. isOpenCLAvailable and cl()
 * take no lock, so a caller must have seen loadOpenCL succeed before it calls through the table.
 */
#include "opencl/api.h"

#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace talvo_plexa {
namespace {

constexpr char kRuntimeName[] = "libOpenCL.so.1";

constinit ClApiTable table;
constinit std::mutex loaderMutex;
constinit bool attempted = false;
// Atomic because isOpenCLAvailable reads it without loaderMutex; attempted is a plain bool because
// only the holder of the lock touches it.
constinit std::atomic<bool> available = false;

template <class Function>
bool resolve(void* library, const char* name, Function& entry)
{
    entry = reinterpret_cast<Function>(dlsym(library, name));
    return entry != nullptr;
}

} // namespace

bool ClApiTable::load(const char* libraryName)
{
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;

    bool complete = true;
#define TALVO_PLEXA_RESOLVE(name) complete &= resolve(library, #name, name);
    TALVO_PLEXA_REQUIRED_CL_ENTRY_POINTS(TALVO_PLEXA_RESOLVE)
#undef TALVO_PLEXA_RESOLVE
    resolve(library, "clEnqueueCopyBufferRect", clEnqueueCopyBufferRect);

    if (!complete)
        dlclose(library);
    return complete;
}

bool loadOpenCL()
{
    const std::lock_guard lock(loaderMutex);
    if (!attempted) {
        attempted = true;
        available = table.load(kRuntimeName);
    }
    return available;
}

bool isOpenCLAvailable()
{
    return available;
}

const ClApiTable& cl()
{
    return table;
}

} // namespace talvo_plexa
