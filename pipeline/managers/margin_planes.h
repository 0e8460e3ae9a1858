#pragma once

#include "opencl/kernel.h"
#include "pipeline/cpu_threads.h"
#include "pipeline/managers/plane_storage.h"

namespace talvo_plexa {

/// The bytes of the rows that a consumer reads above, and again below, its data.
uint64_t getMarginBytes(const BufferManagerParam& param, uint32_t plane);

/// One allocation per plane, in which regions can be cleared and copied wherever it lives. OpenCL work goes to the
/// main queue; in host memory the workers of the chain share it. Offsets and sizes are in bytes, and whole rows.
class MarginPlanes {
public:
    ModuleStatus allocate(const BufferManagerParam& param, const PerPlane<uint64_t>& planeBytes, ErrorText& error);
    ModuleStatus release(ErrorText& error);

    /// A buffer that spans the planes, with no data yet.
    const MarginVideoBuffer& view() const { return view_; }

    ModuleStatus clear(uint32_t plane, uint32_t offset, uint32_t bytes, ErrorText& error);
    /// The two regions must not overlap.
    ModuleStatus copy(uint32_t plane, uint32_t from, uint32_t to, uint32_t bytes, ErrorText& error);

private:
    /// Kernels that work in units of one size: rows of an image, or words or bytes of a buffer.
    struct KernelPair {
        ClKernel clear, copy;
    };
    struct Launch {
        const KernelPair& kernels;
        uint32_t unitBytes;
        WorkSize items;
    };

    /// Copies from `hostFrom_`, or clears where that is null.
    void fillChunk(uint32_t threadIndex, uint32_t first, uint32_t count) const;
    ModuleStatus fillOnHost(const std::byte* from, std::byte* to, uint32_t bytes, ErrorText& error);

    ModuleStatus createKernels(ErrorText& error);
    Launch planLaunch(uint32_t offsetBits, uint32_t bytes) const;
    template <class... Args>
    ModuleStatus launch(ErrorText& error, const ClKernel& kernel, WorkSize items, const Args&... args);

    PerPlane<PlaneStorage> storage_;
    MarginVideoBuffer view_;
    CpuThreads hostWorkers_;
    const std::byte* hostFrom_ = nullptr;
    std::byte* hostTo_ = nullptr;
    ClResource resource_;
    ClProgram program_;
    KernelPair image_, words_, bytes_;
};

} // namespace talvo_plexa
