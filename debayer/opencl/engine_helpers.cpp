/*
 * Gives the device engines bounded message formatting, kernel creation with an error text, a
 * device type test and the upload of the tone tables. The tables are computed on the host by
 * `ToneTables` and sent as one buffer, so host and device share the same curve values.
 */
#include "debayer/opencl/engine_helpers.h"

#include "debayer/cpu/tone_tables.h"
#include "opencl/device.h"
#include "opencl/kernel.h"

#include <cstdio>

namespace talvo_plexa {

// `count` leaves out the terminator, so the buffer needs count + 1 bytes. With a count of 5,
// "hello" returns 5, while a sixth character is cut off and gives -1.
int formatHifiMessage(char* buffer, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, count + 1, format, args);
    va_end(args);
    return length >= 0 && static_cast<size_t>(length) <= count ? length : -1;
}

ClKernel createKernelChecked(cl_program program, cl_device_id device, const char* name, uint32_t* workGroupSize,
                             HifiText& text)
{
    cl_int error = CL_SUCCESS;
    ClKernel kernel(cl().clCreateKernel(program, name, &error));
    if (error != CL_SUCCESS) {
        failEngine(text, "Create Kernel Failed %d.", error);
        return {};
    }
    size_t size = 0;
    // A failed query does not fail the creation: the kernel is returned with a size of 0, which
    // callers have to expect.
    const bool known = getKernelWorkGroupSize(kernel.get(), device, size) == CL_SUCCESS;
    *workGroupSize = known ? static_cast<uint32_t>(size) : 0;
    return kernel;
}

bool isCpuDevice(cl_device_id device)
{
    cl_device_type type = 0;
    // A device whose type cannot be read counts as a CPU.
    return getDeviceInfo(device, CL_DEVICE_TYPE, type) != CL_SUCCESS ||
           static_cast<uint32_t>(type) == CL_DEVICE_TYPE_CPU;
}

ModuleStatus createToneTables(ClMemory& memory, cl_context context, ToneCurve curve, uint32_t black, uint32_t white,
                              cl_int& error)
{
    // The kernels' TABLE_STEPS: the entries of the way back for each unit of the curve.
    constexpr size_t kEntries = 65536;
    // Must equal the scale `ToneTables` picks for the same curve, otherwise the values below would
    // select other entries.
    const float steps = curve == ToneCurve::Logarithmic ? 8192.0f : 256.0f;
    ToneTables tables;
    AlignedBuffer<float> entries;
    if (!entries.allocate(2 * kEntries) || !tables.buildToneLuts(curve, black, white))
        return ModuleStatus::OutOfMemory;
    // The first half maps codes to the curve, the second half maps back. Feeding i / steps through
    // `toneInverse` reads out the inverse table itself: on the logarithmic curve, i = 8192 becomes
    // 1.0 and returns entry 8192.
    for (size_t i = 0; i < kEntries; ++i) {
        entries[i] = tables.toneForward(static_cast<uint16_t>(i));
        entries[kEntries + i] = static_cast<float>(i) / steps; // Exact, and so exactly entry i.
    }
    tables.toneInverse(entries.data() + kEntries, kEntries);
    error = createClBuffer(memory, context, CL_MEM_READ_ONLY, entries.size() * sizeof(float), entries.data());
    return error == CL_SUCCESS ? ModuleStatus::Ok : ModuleStatus::ClAllocFailed;
}

} // namespace talvo_plexa
