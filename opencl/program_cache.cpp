/*
 * Builds OpenCL programs and keeps their binaries in memory for the life of the process, so that a
 * repeated build can skip the compiler. Both public build functions end in build, which looks for
 * a binary under device name, source and options, tries it, and otherwise compiles the source.
 * After a compilation that followed a miss, storeBinary reads the binary back and files it under
 * the same key. The map is the only shared state, and its mutex is not held while the runtime
 * builds.
 */
#include "opencl/program_cache.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvo_plexa {
namespace {

using Binary = std::vector<unsigned char>;

// The whole source text is compared, not a hash of it, so two different programs can never share
// an entry. Devices of the same name do share one.
struct ProgramKey {
    std::string deviceName;
    std::string source;
    std::string options;

    auto operator<=>(const ProgramKey&) const = default;
};

/// Holds bytes only, never an OpenCL object, so it may outlive every context. Nothing is evicted.
class ProgramCache {
public:
    static ProgramCache& instance()
    {
        static ProgramCache cache;
        return cache;
    }

    // Returns a copy made under the lock, because another thread may replace the entry while the
    // caller is still building from it.
    std::optional<Binary> find(const ProgramKey& key)
    {
        const std::lock_guard lock(cacheMutex_);
        const auto found = binaries_.find(key);
        return found == binaries_.end() ? std::nullopt : std::optional(found->second);
    }

    void store(ProgramKey key, Binary binary)
    {
        const std::lock_guard lock(cacheMutex_);
        // Two threads that miss on the same key both compile; the later one to finish replaces the
        // entry.
        binaries_.insert_or_assign(std::move(key), std::move(binary));
    }

private:
    std::mutex cacheMutex_;
    std::map<ProgramKey, Binary> binaries_;
};

cl_int queryDeviceName(cl_device_id device, std::string& name)
{
    size_t length = 0;
    if (const cl_int error = cl().clGetDeviceInfo(device, CL_DEVICE_NAME, 0, nullptr, &length))
        return error;
    name.assign(length, '\0');
    const cl_int error = cl().clGetDeviceInfo(device, CL_DEVICE_NAME, length, name.data(), nullptr);
    // The reported length includes the terminating zero: a three-letter name gives 4, and the
    // string is cut back to 3.
    name.resize(std::string_view(name.c_str()).size());
    return error;
}

/// False, with no program, when the runtime refuses the binary, as it may after a driver update.
bool buildFromBinary(cl_program* program, cl_context context, cl_device_id device, const Binary& binary,
                     const char* options)
{
    const size_t size = binary.size();
    const unsigned char* bytes = binary.data();
    cl_int error = CL_SUCCESS;
    *program = cl().clCreateProgramWithBinary(context, 1, &device, &size, &bytes, nullptr, &error);
    // A program made from a binary must still be built before kernels can be created from it.
    if (error == CL_SUCCESS)
        error = cl().clBuildProgram(*program, 1, &device, options, nullptr, nullptr);
    // The caller goes on to buildFromSource, which overwrites `*program`, so a refused object
    // would leak if it were kept.
    if (error != CL_SUCCESS)
        releaseProgram(program);
    return error == CL_SUCCESS;
}

cl_int buildFromSource(cl_program* program, cl_context context, cl_device_id device, const std::string& source,
                       const char* options)
{
    const char* text = source.c_str();
    const size_t length = source.size();
    cl_int error = CL_SUCCESS;
    *program = cl().clCreateProgramWithSource(context, 1, &text, &length, &error);
    if (error != CL_SUCCESS) {
        releaseProgram(program);
        return error;
    }
    // On failure the object stays in `*program`, since the caller reads the build log from it.
    return cl().clBuildProgram(*program, 1, &device, options, nullptr, nullptr);
}

cl_int storeBinary(cl_program program, ProgramKey key)
{
    cl_uint devices = 0;
    cl_int error = cl().clGetProgramInfo(program, CL_PROGRAM_NUM_DEVICES, sizeof devices, &devices, nullptr);
    // The queries below write one entry per device, and there is room for just one. With another
    // count the code is still CL_SUCCESS: the build stands and is merely not cached.
    if (error != CL_SUCCESS || devices != 1)
        return error;

    size_t size = 0;
    error = cl().clGetProgramInfo(program, CL_PROGRAM_BINARY_SIZES, sizeof size, &size, nullptr);
    if (error != CL_SUCCESS)
        return error;

    Binary binary(size);
    // The runtime expects an array of pointers, one per device, and writes the bytes where they
    // point. So the size passed is that of one pointer, not that of the binary.
    unsigned char* bytes = binary.data();
    error = cl().clGetProgramInfo(program, CL_PROGRAM_BINARIES, sizeof bytes, &bytes, nullptr);
    if (error == CL_SUCCESS)
        ProgramCache::instance().store(std::move(key), std::move(binary));
    return error;
}

cl_int build(cl_program* program, cl_context context, cl_device_id device, std::string_view source, const char* options)
{
    if (const cl_int error = releaseProgram(program))
        return error;

    // A std::string cannot be made from null, so the key replaces null options; the runtime still
    // gets the pointer as passed. The device name is filled in next, before the key is used.
    ProgramKey key{.source = std::string(source), .options = options ? options : ""};
    if (const cl_int error = queryDeviceName(device, key.deviceName))
        return error;

    const std::optional<Binary> cached = ProgramCache::instance().find(key);
    if (cached && buildFromBinary(program, context, device, *cached, options))
        return CL_SUCCESS;

    const cl_int error = buildFromSource(program, context, device, key.source, options);
    if (error != CL_SUCCESS || cached)
        return error;
    // The key is moved only here, after its source text has served the compilation.
    return storeBinary(*program, std::move(key));
}

} // namespace

cl_int buildProgramCached(cl_program* program, cl_context context, cl_device_id device, const char* source,
                          const char* options)
{
    return build(program, context, device, source, options);
}

cl_int buildScrambledProgramCached(cl_program* program, cl_context context, cl_device_id device, const void* blob,
                                   size_t length, const char* options)
{
    // The bytes go to the compiler unchanged and need no terminating zero. The same text passed to
    // buildProgramCached finds the same cache entry.
    return build(program, context, device, {static_cast<const char*>(blob), length}, options);
}

cl_int releaseProgram(cl_program* program)
{
    // The handle is cleared before the call, so a failed release is not tried again.
    return *program ? cl().clReleaseProgram(std::exchange(*program, nullptr)) : CL_SUCCESS;
}

} // namespace talvo_plexa
