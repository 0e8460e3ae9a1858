#pragma once

#include "opencl/object.h"
#include "tests/support/cl_layer.h"
#include "tests/support/picture.h"

namespace talvo_plexa::test {

/// Puts the test layer in front of the OpenCL runtime. Must run before the runtime is loaded; the tests' `main` does
/// it.
void installClLayer();

/// The device that the library selects, with a context and a queue that last for the process. Throws when there is
/// none: a missing device fails a test, and never skips it. Call it before a `ClSpy` that looks for leaks.
const ClResource& testDevice();

/// A picture in OpenCL buffers of exactly the planes' sizes or, for four-float pixels, in an image.
class DevicePicture {
public:
    explicit DevicePicture(const Picture& contents, BufferType type = BufferType::ClBuffer);

    UserBuffers userBuffers() const;
    Picture download() const;

private:
    VideoBufferDesc desc_;
    PerPlane<ClMemory> planes_;
};

} // namespace talvo_plexa::test
