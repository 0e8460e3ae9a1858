/*
 * Shares one OpenCL device among the tests and moves pictures between host memory and that device.
 * A DevicePicture copies each plane into an OpenCL object when it is constructed, hands out the
 * handles through userBuffers(), and reads the planes back through the shared queue in download().
 * The first call of testDevice() opens the device, so the environment that installClLayer() sets
 * must be in place by then. An OpenCL call that fails ends in an exception with the step and the
 * error code.
 */
#include "tests/support/test_device.h"

#include "opencl/device.h"

#include <cstdlib>
#include <dlfcn.h>
#include <stdexcept>

namespace talvo_plexa::test {
namespace {

void check(cl_int error, const char* step)
{
    if (error != CL_SUCCESS)
        throw std::runtime_error(std::string(step) + " failed with " + std::to_string(error));
}

ClResource openDevice()
{
    ClResource resource;
    ErrorText text;
    if (selectOpenCLDevice(&resource.device, text.buffer()) != 0)
        throw std::runtime_error(std::string("no OpenCL device: ") + text.c_str());
    cl_int error = CL_SUCCESS;
    resource.context = cl().clCreateContext(nullptr, 1, &resource.device, nullptr, nullptr, &error);
    check(error, "clCreateContext");
    // Without properties the queue runs its commands in order, so a read that is enqueued last
    // sees the results of everything enqueued on it before.
    resource.queue = cl().clCreateCommandQueue(resource.context, resource.device, 0, &error);
    check(error, "clCreateCommandQueue");
    return resource;
}

/// The library never reads an image, so its table lacks this entry point.
cl_int readImage(cl_mem image, size_t width, size_t height, void* pixels)
{
    // Looked up once, on the first read. The handle from dlopen is never closed, which keeps the
    // pointer valid.
    static const auto read = reinterpret_cast<decltype(&clEnqueueReadImage)>(
        dlsym(dlopen("libOpenCL.so.1", RTLD_NOW), "clEnqueueReadImage"));
    const size_t origin[] = {0, 0, 0};
    const size_t region[] = {width, height, 1};
    // The read blocks, so the pixels are there on return. The row pitch of 0 means rows without
    // padding.
    return read(testDevice().queue, image, CL_TRUE, origin, region, 0, 0, pixels, 0, nullptr, nullptr);
}

} // namespace

void installClLayer()
{
    // This one replaces a value from the environment; the settings below give way to one.
    setenv("OPENCL_LAYERS", TEST_CL_LAYER, true);
    setenv("POCL_CACHE_DIR", TEST_KERNEL_CACHE, false);
    // Otherwise PoCL compiles every kernel anew for each work-group size that it meets.
    setenv("POCL_WORK_GROUP_SPECIALIZATION", "0", false);
}

const ClResource& testDevice()
{
    // Threads that come here together wait for one of them to open the device. If that throws, the
    // next call tries again.
    static const ClResource resource = openDevice();
    return resource;
}

DevicePicture::DevicePicture(const Picture& contents, BufferType type) : desc_(contents.desc())
{
    desc_.bufferType = type;
    const cl_context context = testDevice().context;
    const UserBuffers host = contents.userBuffers();
    for (uint32_t p = 0; p < contents.planeCount(); ++p) {
        cl_int error = CL_SUCCESS;
        if (type == BufferType::ClImage) {
            // A pixel takes 16 bytes, and the row pitch of 0 below promises unpadded rows: 4
            // pixels are read as 64 bytes.
            const cl_image_format format{CL_RGBA, CL_FLOAT};
            planes_[p] =
                ClMemory(cl().clCreateImage2D(context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, &format,
                                              contents.width(p), contents.height(p), 0, host.plane[p], &error));
        } else {
            error = createClBuffer(planes_[p], context, CL_MEM_READ_WRITE, host.planeSize[p], host.plane[p]);
        }
        check(error, "creating a plane");
    }
}

UserBuffers DevicePicture::userBuffers() const
{
    UserBuffers buffers;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // The slot that holds an address for a host picture carries the cl_mem handle here.
        buffers.plane[p] = planes_[p].get();
        buffers.planeSize[p] = desc_.plane[p].size;
    }
    return buffers;
}

Picture DevicePicture::download() const
{
    Picture picture(desc_);
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        const std::span<uint8_t> bytes = picture.bytes(p);
        check(desc_.bufferType == BufferType::ClImage
                  ? readImage(planes_[p].get(), picture.width(p), picture.height(p), bytes.data())
                  : cl().clEnqueueReadBuffer(testDevice().queue, planes_[p].get(), CL_TRUE, 0, bytes.size(),
                                             bytes.data(), 0, nullptr, nullptr),
              "reading a plane");
    }
    return picture;
}

} // namespace talvo_plexa::test
