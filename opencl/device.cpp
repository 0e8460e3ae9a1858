/*
 * Decides which OpenCL devices the library accepts, and finds one. The public queries that return
 * a code first make sure that the runtime is loaded, then return 0 or a failure code with a
 * message in errorText. An unsuitable device is no failure: the code is 0 and the answer false.
 * checkOpenCLDevice holds the rules, and both the vendor tests and selectOpenCLDevice go through
 * it.
 */
#include "opencl/device.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

namespace talvo_plexa {
namespace {

constexpr int kFailure = -1;
constexpr size_t kMinImageWidth = 16384;
constexpr cl_uint kMaxPlatforms = 5;
constexpr cl_uint kMaxDevicesPerPlatform = 5;

/// Some runtimes cannot enumerate their platforms on two threads at once.
constinit std::mutex platformMutex;

// Returns the failure code so that callers can write the message and leave in one statement.
// vsnprintf cuts a message that is too long for the span.
[[gnu::format(printf, 2, 3)]] int fail(std::span<char> errorText, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText.data(), errorText.size(), format, args);
    va_end(args);
    return kFailure;
}

int requireOpenCL(std::span<char> errorText)
{
    return loadOpenCL() ? 0 : fail(errorText, "Failed to load OpenCL");
}

/// A text property of a device, with the code of its query.
template <size_t Capacity = 256>
struct DeviceText {
    DeviceText(cl_device_id device, cl_device_info what) : error(getDeviceInfo(device, what, chars)) {}

    // strnlen stops at Capacity, so text that fills the array without a terminator is still read
    // within bounds.
    std::string_view view() const { return {chars.data(), strnlen(chars.data(), Capacity)}; }
    bool contains(std::string_view word) const { return view().find(word) != std::string_view::npos; }

    /// Whether the upper-case `word`, in any case, starts at one of the first `starts` characters.
    bool containsInAnyCase(std::string_view word, size_t starts = Capacity) const
    {
        // Clearing this bit turns 'n' (0x6E) into 'N' (0x4E). It suits words of letters only: a
        // digit or space in the word has the bit set and could never match.
        constexpr char kCaseBit = 0x20;
        // With 200 starts and a six-letter word this keeps 205 characters, so the last possible
        // match begins at index 199.
        const std::string_view text = view().substr(0, starts + word.size() - 1);
        return std::search(text.begin(), text.end(), word.begin(), word.end(),
                           [](char c, char upper) { return (c & ~kCaseBit) == upper; }) != text.end();
    }

    // Must stay declared before error: members initialise in this order, and zeroing the array
    // after the query would wipe its text.
    std::array<char, Capacity> chars{};
    cl_int error;
};

/// Runs `test` on the vendor name of a suitable device; an unsuitable one leaves `*result` false.
template <class Test>
int testVendor(cl_device_id device, bool* result, std::span<char> errorText, Test test)
{
    *result = false;
    bool suitable = false;
    // An unsuitable device returns 0 here, so test runs only on devices that passed every check.
    if (const int code = checkOpenCLDevice(device, &suitable, errorText); code != 0 || !suitable)
        return code;
    const DeviceText vendor(device, CL_DEVICE_VENDOR);
    if (vendor.error)
        return fail(errorText, "Failed to clGetDeviceInfo(CL_DEVICE_VENDOR): %d", vendor.error);
    return test(vendor);
}

} // namespace

int getOpenCLDeviceName(cl_device_id device, char* name, uint32_t size, std::span<char> errorText)
{
    if (const int code = requireOpenCL(errorText))
        return code;
    // A buffer too small for the name and its terminator gives an error, not a shortened name.
    if (const cl_int error = cl().clGetDeviceInfo(device, CL_DEVICE_NAME, size, name, nullptr))
        return fail(errorText, "Failed to clGetDeviceInfo: %d", error);
    return 0;
}

int checkOpenCLDevice(cl_device_id device, bool* supported, std::span<char> errorText)
{
    *supported = false;
    if (const int code = requireOpenCL(errorText))
        return code;

    cl_device_type type = 0;
    if (const cl_int error = getDeviceInfo(device, CL_DEVICE_TYPE, type))
        return fail(errorText, "Failed to clGetDeviceInfo(CL_DEVICE_TYPE): %d", error);
    // The type is a bit field compared as a whole, so a device that reports further bits beside
    // the GPU one is refused.
    if (type != CL_DEVICE_TYPE_GPU)
        return 0;

    const DeviceText vendor(device, CL_DEVICE_VENDOR);
    const DeviceText version(device, CL_DEVICE_VERSION);
    cl_bool hasImages = CL_FALSE;
    size_t imageWidth = 0;
    // The OR is nonzero once any query failed, but the number printed may be a blend: -30 and -33
    // give -1.
    cl_int errors = vendor.error | version.error;
    errors |= getDeviceInfo(device, CL_DEVICE_IMAGE_SUPPORT, hasImages);
    errors |= getDeviceInfo(device, CL_DEVICE_IMAGE2D_MAX_WIDTH, imageWidth);
    if (errors)
        return fail(errorText, "Failed to clGetDeviceInfo(): %d", errors);
    if (vendor.contains("Intel") || !hasImages || version.contains("OpenCL 1.0") || imageWidth < kMinImageWidth)
        return 0;

    // Asked only now because OpenCL 1.0 does not define this query. Its failure makes the device
    // unsupported instead of failing the call.
    const DeviceText language(device, CL_DEVICE_OPENCL_C_VERSION);
    *supported = !language.error && !language.contains("OpenCL C 1.0");
    return 0;
}

int isAppleOpenCLDevice(cl_device_id device, bool* result, std::span<char> errorText)
{
    return testVendor(device, result, errorText, [&](const DeviceText<>& vendor) {
        *result = vendor.contains("Apple");
        return 0;
    });
}

int isNvidiaOpenCLDevice(cl_device_id device, bool* result, std::span<char> errorText)
{
    return testVendor(device, result, errorText, [&](const DeviceText<>& vendor) {
        constexpr size_t kSearchedCharacters = 200;
        *result = vendor.containsInAnyCase("NVIDIA", kSearchedCharacters);
        if (*result)
            return 0;
        const DeviceText version(device, CL_DEVICE_VERSION);
        if (version.error)
            return fail(errorText, "Failed to clGetDeviceInfo(CL_DEVICE_VERSION): %d", version.error);
        *result = version.containsInAnyCase("CUDA", kSearchedCharacters);
        return 0;
    });
}

// Has no load step or suitability check of its own and reports no query error, so the runtime must
// be loaded before.
bool isNvidiaDevice(cl_device_id device)
{
    using LongText = DeviceText<1024>;
    return LongText(device, CL_DEVICE_VENDOR).containsInAnyCase("NVIDIA") ||
           LongText(device, CL_DEVICE_VERSION).containsInAnyCase("CUDA");
}

int selectOpenCLDevice(cl_device_id* device, std::span<char> errorText)
{
    *device = nullptr;
    if (const int code = requireOpenCL(errorText))
        return code;

    std::array<cl_platform_id, kMaxPlatforms> platforms{};
    cl_uint platformCount = 0;
    {
        const std::lock_guard lock(platformMutex);
        if (const cl_int error = cl().clGetPlatformIDs(kMaxPlatforms, platforms.data(), &platformCount))
            return fail(errorText, "Failed to clGetPlatformIDs(): %d", error);
    }

    cl_int lastError = CL_SUCCESS;
    // platformCount is the number that exist, which can exceed the five that fit the array.
    for (const cl_platform_id platform : std::span(platforms).first(std::min(platformCount, kMaxPlatforms))) {
        std::array<cl_device_id, kMaxDevicesPerPlatform> gpus{};
        cl_uint gpuCount = 0;
        lastError = cl().clGetDeviceIDs(platform, CL_DEVICE_TYPE_GPU, kMaxDevicesPerPlatform, gpus.data(), &gpuCount);
        // A platform without a GPU answers with an error too, so the search moves on.
        if (lastError != CL_SUCCESS)
            continue;
        for (const cl_device_id gpu : std::span(gpus).first(std::min(gpuCount, kMaxDevicesPerPlatform))) {
            bool suitable = false;
            // A failed device query, by contrast, ends the whole selection.
            if (const int code = checkOpenCLDevice(gpu, &suitable, errorText))
                return code;
            if (suitable) {
                *device = gpu;
                // Leaves only the inner loop: the first suitable GPU of a platform is taken, and
                // one on a later platform replaces it.
                break;
            }
        }
    }
    if (*device)
        return 0;
    // lastError is that of the last platform asked; if that one listed its GPUs but none suited,
    // the message shows CL_DEVICE_NOT_FOUND.
    return fail(errorText, "Failed to clGetDeviceIDs(): %d", lastError != CL_SUCCESS ? lastError : CL_DEVICE_NOT_FOUND);
}

} // namespace talvo_plexa
