// The layer sees the runtime's whole dispatch table, whatever version the library uses.
#define CL_TARGET_OPENCL_VERSION 300
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#define CL_USE_DEPRECATED_OPENCL_1_2_APIS

#include "tests/support/cl_layer.h"

#include "opencl/api.h"

#include <CL/cl_layer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <variant>

namespace talvo_plexa::test {
namespace {

using Counts = ClSpy::Counts;

// A failure stays armed while `failedCall` is empty. Filling it both records which call failed and
// disarms the failure. The view stays valid because it refers to a name that `Hook::install` took
// from a string literal.
struct PlannedFailure {
    std::string entryPoint;
    size_t skipped = 0;
    cl_int error = CL_SUCCESS;
    std::string_view failedCall;
};

// `mutex` guards all the other members. It is not recursive, so code that holds it must not call
// `enter`, `fakeOf` or `workGroupLimit`, which lock it themselves.
struct LayerState {
    std::mutex mutex;
    Counts calls, launches;
    std::optional<PlannedFailure> failure;
    std::map<cl_device_info, std::variant<std::string, cl_ulong>> fakes;
};

/// Never destroyed: the runtime calls back while the process exits.
LayerState& state = *new LayerState;
// Atomic because `Hook::call` changes it without holding the mutex of `state`.
std::atomic<long> references = 0;
// `runtime` keeps the entries as they were handed to `clInitLayer`, and `layer` is the altered
// copy given back. The functions below call through `runtime`, so their own queries are neither
// counted nor made to fail.
cl_icd_dispatch runtime, layer;

/// Appends the process's launches, a line "<kernel> <launches>" for each kernel, to the file that
/// TALVO_PLEXA_LAUNCH_RECORD names, if any: so a run of several test programs can tell which kernels it ran.
struct LaunchRecord {
    // Runs while static objects are destroyed. It can still read `state`, which lives on the heap
    // and is not freed.
    ~LaunchRecord()
    {
        const char* path = std::getenv("TALVO_PLEXA_LAUNCH_RECORD");
        if (!path)
            return;
        const std::lock_guard lock(state.mutex);
        std::string text;
        for (const auto& [name, launches] : state.launches)
            text += name + ' ' + std::to_string(launches) + '\n';
        // Append mode keeps the lines of programs that ran earlier, so one kernel can have several
        // lines, whose numbers add up.
        if (FILE* file = std::fopen(path, "a")) {
            std::fputs(text.c_str(), file);
            std::fclose(file);
        }
    }
} launchRecord;

void count(Counts& counts, std::string_view name)
{
    // The map's transparent comparison finds a `string_view` directly, so a string is built only
    // for a name's first appearance.
    const auto found = counts.find(name);
    ++(found != counts.end() ? found->second : counts[std::string(name)]);
}

size_t total(const Counts& counts, std::string_view name)
{
    size_t sum = 0;
    for (const auto& [key, value] : counts)
        sum += name.empty() || key == name ? value : 0;
    return sum;
}

/// Counts a call, and answers the error with which it is to fail, if any.
cl_int enter(std::string_view name)
{
    const std::lock_guard lock(state.mutex);
    count(state.calls, name);
    // A planned failure strikes once: after it has filled `failedCall`, later calls pass.
    if (!state.failure || !state.failure->failedCall.empty())
        return CL_SUCCESS;
    PlannedFailure& failure = *state.failure;
    const bool matches = failure.entryPoint.empty() ? !name.starts_with("clRelease") : failure.entryPoint == name;
    // Calls that do not match leave the counter alone. With `skipped` at 2, the first two matching
    // calls see 2 and 1 and pass, and the third sees 0 and fails. That last decrement wraps the
    // counter, which is harmless because `failedCall` now stops it from being read again.
    if (!matches || failure.skipped-- > 0)
        return CL_SUCCESS;
    failure.failedCall = name;
    return failure.error;
}

// Follows the convention of OpenCL info queries: the size is reported even when the buffer is too
// small, so a caller can ask for the size first with a null `out`.
template <class T>
cl_int answer(const T* value, size_t bytes, size_t capacity, void* out, size_t* outBytes)
{
    if (outBytes)
        *outBytes = bytes;
    if (out && capacity < bytes)
        return CL_INVALID_VALUE;
    if (out)
        std::memcpy(out, value, bytes);
    return CL_SUCCESS;
}

// A test's own fake comes before the defaults in the switch. The value is returned as a copy, so
// it stays usable after the lock is released, even if the fake is then removed.
std::optional<std::variant<std::string, cl_ulong>> fakeOf(cl_device_info what)
{
    const std::lock_guard lock(state.mutex);
    if (const auto found = state.fakes.find(what); found != state.fakes.end())
        return found->second;
    switch (what) {
    case CL_DEVICE_TYPE: return cl_ulong{CL_DEVICE_TYPE_GPU};
    case CL_DEVICE_VENDOR: return "Test layer";
    case CL_DEVICE_IMAGE2D_MAX_WIDTH: return cl_ulong{16384};
    default: return std::nullopt;
    }
}

size_t workGroupLimit()
{
    // There is no default for this property, so launches are unlimited here until a test fakes it.
    // That fake must be a number, since `std::get` throws on text.
    const auto fake = fakeOf(CL_DEVICE_MAX_WORK_GROUP_SIZE);
    return fake ? std::get<cl_ulong>(*fake) : SIZE_MAX;
}

// What the layer does in place of the runtime.

cl_int getDeviceIds(cl_platform_id platform, cl_device_type, cl_uint capacity, cl_device_id* devices, cl_uint* found)
{
    // The requested type is dropped, so a caller that asks for GPUs is also given the CPU device.
    return runtime.clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, capacity, devices, found);
}

cl_int getDeviceInfo(cl_device_id device, cl_device_info what, size_t capacity, void* out, size_t* outBytes)
{
    const auto fake = fakeOf(what);
    if (!fake)
        return runtime.clGetDeviceInfo(device, what, capacity, out, outBytes);
    if (const auto* text = std::get_if<std::string>(&*fake))
        return answer(text->c_str(), text->size() + 1, capacity, out, outBytes);
    size_t bytes = 0;
    // Numeric properties differ in width, so the runtime is asked for the real one. For a property
    // of 4 bytes, the first 4 of the `cl_ulong` are copied, which hold its low half on a
    // little-endian host.
    runtime.clGetDeviceInfo(device, what, 0, nullptr, &bytes);
    return answer(&std::get<cl_ulong>(*fake), std::min(bytes, sizeof(cl_ulong)), capacity, out, outBytes);
}

cl_int getKernelWorkGroupInfo(cl_kernel kernel, cl_device_id device, cl_kernel_work_group_info what, size_t capacity,
                              void* out, size_t* outBytes)
{
    const cl_int error = runtime.clGetKernelWorkGroupInfo(kernel, device, what, capacity, out, outBytes);
    // The runtime's value can only be lowered. A fake of 64 turns 4096 into 64 but leaves 32 as it
    // is.
    if (error == CL_SUCCESS && what == CL_KERNEL_WORK_GROUP_SIZE && out)
        *static_cast<size_t*>(out) = std::min(*static_cast<size_t*>(out), workGroupLimit());
    return error;
}

/// Keeps other processes from building a program while it is built for the first time. The test programs share the
/// runtime's kernel cache, and the runtime can read an entry that another process is still writing, which fails an
/// assertion in it. Once a program has been built, as a mark beside its lock tells, its builds need no lock.
class FirstBuildLock {
public:
    FirstBuildLock(cl_program program, const char* options)
    {
        const char* cache = std::getenv("POCL_CACHE_DIR");
        size_t length = 0;
        if (!cache || runtime.clGetProgramInfo(program, CL_PROGRAM_SOURCE, 0, nullptr, &length) != CL_SUCCESS)
            return;
        std::string key(length, '\0');
        runtime.clGetProgramInfo(program, CL_PROGRAM_SOURCE, length, key.data(), nullptr);
        // Options are part of the key, so the same source built with other options has its own
        // lock and mark.
        key += options ? options : "";

        const std::string folder = std::string(cache) + "/build-locks";
        // The results are ignored because the folders usually exist already, in which case `mkdir`
        // merely fails.
        mkdir(cache, 0755);
        mkdir(folder.c_str(), 0755);
        const std::string path = folder + "/" + std::to_string(std::hash<std::string>{}(key));
        mark_ = path + ".built";
        // Leaves `file_` at -1, so neither `markBuilt` nor the destructor does anything.
        if (access(mark_.c_str(), F_OK) == 0)
            return;
        // Close-on-exec keeps the descriptor out of programs started meanwhile, which would
        // otherwise hold the lock on after this process closes it.
        file_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Blocks until the process that holds the lock closes its file. The mark is not looked up
        // again afterwards, so a process that waited here builds under the lock too.
        if (file_ >= 0)
            flock(file_, LOCK_EX);
    }
    ~FirstBuildLock()
    {
        if (file_ >= 0)
            close(file_); // Which also releases the lock.
    }

    /// Lets later builds of the program go ahead without the lock.
    void markBuilt() const
    {
        if (file_ >= 0)
            close(open(mark_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    FirstBuildLock(const FirstBuildLock&) = delete;
    FirstBuildLock& operator=(const FirstBuildLock&) = delete;

private:
    std::string mark_;
    int file_ = -1;
};

cl_int buildProgram(cl_program program, cl_uint deviceCount, const cl_device_id* devices, const char* options,
                    void(CL_CALLBACK* notify)(cl_program, void*), void* context)
{
    // The lambda bounds the lock's life: the mark is made while the lock is held, and the lock is
    // gone before a log is fetched and printed. A failed build leaves no mark, so the next attempt
    // locks again.
    const cl_int error = [&] {
        const FirstBuildLock lock(program, options);
        const cl_int built = runtime.clBuildProgram(program, deviceCount, devices, options, notify, context);
        if (built == CL_SUCCESS)
            lock.markBuilt();
        return built;
    }();
    if (error == CL_BUILD_PROGRAM_FAILURE) {
        std::string log(1 << 20, '\0');
        runtime.clGetProgramBuildInfo(program, devices[0], CL_PROGRAM_BUILD_LOG, log.size(), log.data(), nullptr);
        std::fprintf(stderr, "OpenCL build log:\n%s\n", log.c_str());
    }
    return error;
}

cl_int enqueueKernel(cl_command_queue queue, cl_kernel kernel, cl_uint dimensions, const size_t* offset,
                     const size_t* global, const size_t* local, cl_uint waitCount, const cl_event* waitList,
                     cl_event* event)
{
    // The rules of OpenCL 1.1, which later runtimes no longer enforce.
    size_t groupSize = 1;
    for (cl_uint d = 0; d < dimensions; ++d) {
        if (global[d] == 0)
            return CL_INVALID_GLOBAL_WORK_SIZE;
        // The order matters: a zero `local[d]` is caught before the division by it, and
        // `groupSize` grows only after the dimension has passed. With a limit of 128 and a local
        // size of 16 by 16, the product is 16 and then 256, so the second dimension is refused.
        if (local && (local[d] == 0 || global[d] % local[d] != 0 || (groupSize *= local[d]) > workGroupLimit()))
            return CL_INVALID_WORK_GROUP_SIZE;
    }
    const cl_int error =
        runtime.clEnqueueNDRangeKernel(queue, kernel, dimensions, offset, global, local, waitCount, waitList, event);
    if (error == CL_SUCCESS) {
        char name[128] = {};
        runtime.clGetKernelInfo(kernel, CL_KERNEL_FUNCTION_NAME, sizeof name, name, nullptr);
        // Taken only after the runtime has returned, so the mutex is not held during a launch.
        const std::lock_guard lock(state.mutex);
        count(state.launches, name);
    }
    return error;
}

/// PoCL ends the process in the 1.1 call.
cl_int enqueueWaitForEvents(cl_command_queue queue, cl_uint eventCount, const cl_event* events)
{
    return runtime.clEnqueueBarrierWithWaitList(queue, eventCount, events, nullptr);
}

// The bookkeeping around every entry point.

template <class... Args>
bool returnsEvent(Args... args)
{
    // Matches the exact type `cl_event*`, so a wait list, which is a `const cl_event*`, does not
    // count. A non-null pointer means that the caller receives an event it must release.
    const auto isEventOut = []<class Arg>([[maybe_unused]] Arg arg) {
        if constexpr (std::is_same_v<Arg, cl_event*>)
            return arg != nullptr;
        else
            return false;
    };
    return (isEventOut(args) || ...);
}

// `Entry` points to a member of the dispatch table. The specialization below splits that member's
// function type into its result and arguments.
template <auto Entry, class Function = std::remove_reference_t<decltype(layer.*Entry)>>
struct Hook;

// Each entry point gets its own instance, with its own static `name` and `next`. The table holds
// plain function pointers with no room for context, so `call` finds its state through its type.
template <auto Entry, class Result, class... Args>
struct Hook<Entry, Result(CL_API_CALL*)(Args...)> {
    static inline std::string_view name;
    static inline Result(CL_API_CALL* next)(Args...);

    static void install(std::string_view entryName)
    {
        name = entryName;
        // `next` becomes whatever the table held, be it the runtime's function or one of the
        // layer's replacements. Replacements must therefore be in the table before the hooks are
        // installed.
        next = std::exchange(layer.*Entry, call);
    }

    static Result CL_API_CALL call(Args... args)
    {
        const cl_int injected = enter(name);
        if constexpr (std::is_pointer_v<Result>) {
            if (injected != CL_SUCCESS) {
                // Entry points that return a pointer take their error output as the last argument,
                // and a caller may pass null for it.
                if (cl_int* error = std::get<sizeof...(Args) - 1>(std::tuple(args...)))
                    *error = injected;
                return nullptr;
            }
            const Result created = next(args...);
            references += created && name.starts_with("clCreate");
            return created;
        } else {
            const bool releases = name.starts_with("clRelease");
            // Other calls fail without reaching the runtime. These go through, because a skipped
            // release would leave a reference behind and a skipped wait would let the caller go on
            // before the work is done.
            if (injected != CL_SUCCESS && !releases && name != "clFinish" && name != "clWaitForEvents")
                return injected;
            const cl_int error = next(args...);
            // A release takes one reference off; a retain or a returned event adds one. A launch
            // with an event output thus adds 1, which releasing the event takes back.
            if (error == CL_SUCCESS)
                references += releases ? -1 : name.starts_with("clRetain") || returnsEvent(args...);
            return injected != CL_SUCCESS ? injected : error;
        }
    }
};

} // namespace

// Keeps the totals so far as a baseline, so nothing needs resetting between tests. If a kernel had
// 5 launches at this point and has 7 later, `launches` answers 2.
ClSpy::ClSpy() : references_(references)
{
    const std::lock_guard lock(state.mutex);
    calls_ = state.calls;
    launches_ = state.launches;
}

size_t ClSpy::launches(std::string_view kernelName) const
{
    const std::lock_guard lock(state.mutex);
    return total(state.launches, kernelName) - total(launches_, kernelName);
}

size_t ClSpy::calls(std::string_view entryPoint) const
{
    const std::lock_guard lock(state.mutex);
    return total(state.calls, entryPoint) - total(calls_, entryPoint);
}

long ClSpy::leakedReferences() const
{
    // Goes below zero when objects made before the spy are released during its life.
    return references - references_;
}

// There is room for one planned failure, so a new one replaces the old, and destroying either
// clears it. Two of these objects must not overlap.
ClFailure::ClFailure(std::string_view entryPoint, size_t skipped, cl_int error)
{
    const std::lock_guard lock(state.mutex);
    state.failure = {std::string(entryPoint), skipped, error};
}

ClFailure::~ClFailure()
{
    const std::lock_guard lock(state.mutex);
    state.failure.reset();
}

std::string ClFailure::failedCall() const
{
    const std::lock_guard lock(state.mutex);
    return std::string(state.failure->failedCall);
}

FakeDeviceInfo::FakeDeviceInfo(cl_device_info what, const char* text) : what_(what)
{
    const std::lock_guard lock(state.mutex);
    state.fakes[what] = text;
}

FakeDeviceInfo::FakeDeviceInfo(cl_device_info what, cl_ulong number) : what_(what)
{
    const std::lock_guard lock(state.mutex);
    state.fakes[what] = number;
}

FakeDeviceInfo::~FakeDeviceInfo()
{
    const std::lock_guard lock(state.mutex);
    // Brings back the default or the device's own answer, not an earlier fake, so fakes of the
    // same property must not overlap.
    state.fakes.erase(what_);
}

} // namespace talvo_plexa::test

using namespace talvo_plexa::test;

cl_int CL_API_CALL clGetLayerInfo(cl_layer_info what, size_t capacity, void* out, size_t* outBytes)
{
    const cl_layer_api_version version = CL_LAYER_API_VERSION_100;
    return what == CL_LAYER_API_VERSION ? answer(&version, sizeof version, capacity, out, outBytes) : CL_INVALID_VALUE;
}

cl_int CL_API_CALL clInitLayer(cl_uint entries, const cl_icd_dispatch* target, cl_uint* layerEntries,
                               const cl_icd_dispatch** layerDispatch)
{
    // The loader's table and this header's may differ in length. Copying the shorter length stays
    // within both, and the entries beyond it remain null.
    entries = std::min<cl_uint>(entries, sizeof runtime / sizeof(void*));
    std::memcpy(&runtime, target, entries * sizeof(void*));

    // Starting from a full copy lets entry points that are neither replaced nor hooked go straight
    // to the runtime.
    layer = runtime;
    layer.clGetDeviceIDs = getDeviceIds;
    layer.clGetDeviceInfo = getDeviceInfo;
    layer.clGetKernelWorkGroupInfo = getKernelWorkGroupInfo;
    layer.clBuildProgram = buildProgram;
    layer.clEnqueueNDRangeKernel = enqueueKernel;
    layer.clEnqueueWaitForEvents = enqueueWaitForEvents;
#define INSTALL_HOOK(name) Hook<&cl_icd_dispatch::name>::install(#name);
    TALVO_PLEXA_REQUIRED_CL_ENTRY_POINTS(INSTALL_HOOK)
    INSTALL_HOOK(clEnqueueCopyBufferRect)
#undef INSTALL_HOOK

    *layerEntries = entries;
    *layerDispatch = &layer;
    return CL_SUCCESS;
}
