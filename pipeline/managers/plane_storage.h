#pragma once

#include "opencl/object.h"
#include "pipeline/aligned_buffer.h"
#include "pipeline/buffer_manager.h"

namespace talvo_plexa {

/// The pixels of an OpenCL image that holds a plane of `param`.
struct ImageExtent {
    uint32_t width = 0;
    uint32_t rows = 0;
};
ImageExtent getImageExtent(const BufferManagerParam& param, uint64_t bytes);

/// The memory behind one plane: plain or pinned host memory, an OpenCL buffer or an OpenCL image.
class PlaneStorage {
public:
    PlaneStorage() = default;
    PlaneStorage(const PlaneStorage&) = delete;
    PlaneStorage& operator=(const PlaneStorage&) = delete;
    ~PlaneStorage();

    /// Of the kind that `param` names. Zero bytes allocate nothing.
    ModuleStatus allocate(const BufferManagerParam& param, uint64_t bytes, ErrorText& error);
    ModuleStatus release(ErrorText& error);

    /// What `IVideoBuffer::getPlaneAddress` answers.
    void* address() const { return address_; }

private:
    ModuleStatus allocateImage(const BufferManagerParam& param, uint32_t bytes, ErrorText& error);
    ModuleStatus allocatePinned(const BufferManagerParam& param, uint32_t bytes, ErrorText& error);
    ModuleStatus releasePinned(ErrorText& error);

    void* address_ = nullptr;
    AlignedBuffer<std::byte> host_;
    ClMemory device_;
    cl_command_queue mappingQueue_ = nullptr; ///< Set while `device_` is mapped at `address_`.
};

} // namespace talvo_plexa
