// The contract between the executor and the stages of a chain.
#pragma once

#include "opencl/resource.h"
#include "pipeline/status.h"
#include "pipeline/video_buffer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace talvo_plexa {

enum class ModuleState : uint32_t {
    Uninitialized = 0,
    Idle = 1,      ///< Between frames, or done with this one.
    Streaming = 2, ///< Called whenever a source stripe is ready.
    Draining = 3,  ///< Has all its input; called without a source until its last stripe is out.
    Bypassed = 4,  ///< Sits this frame out: its predecessor writes past it.
};

enum class BufferManagerType : uint32_t {
    User = 0,      ///< Windows onto the caller's memory.
    Fixed = 1,     ///< A ring of stripe buffers.
    Margin = 2,    ///< A ring in which each stripe has readable rows above and below.
    FullFrame = 3, ///< One whole frame, with margins.
    View = 4,      ///< Windows onto the source stripes that the producer holds; they have no memory of their own.
};

/// The largest 2D images that the chain's device takes, as it answers for `CL_DEVICE_IMAGE2D_MAX_WIDTH` and
/// `CL_DEVICE_IMAGE2D_MAX_HEIGHT`. Without a device no image is too large.
struct ImageLimit {
    size_t width = SIZE_MAX;
    size_t height = SIZE_MAX;

    bool admits(uint64_t imageWidth, uint64_t imageHeight) const
    {
        return imageWidth <= width && imageHeight <= height;
    }
};

/// What the executor tells a module about its place in the chain.
struct CommonParam {
    uint32_t numThreads = 1;
    BufferType srcBufferType = BufferType::Host;
    BufferType dstBufferType = BufferType::Host;
    const ClResource* clResource = nullptr; ///< Filled in by the time of `initialize`.
    const void* metalResource = nullptr;    ///< Always null on this platform.
    VideoBufferDesc srcDesc;
    ImageLimit largestImage; ///< Known from registration on, so that a module refuses its images when asked about them.
};

struct ModuleOutputInfo {
    VideoBufferDesc desc;          ///< The plane sizes are the capacity of one output stripe.
    uint32_t heldInputBuffers = 0; ///< Source stripes that the module still reads after handing them back.
    uint64_t hostBytes = 0;        ///< Memory that the module itself allocates.
    uint64_t deviceBytes = 0;
    BufferManagerType inputManagerType = BufferManagerType::Fixed;
    PerPlane<uint32_t> inputMarginRows{}; ///< Rows read above and below each source stripe.
    /// Its output stripes can be windows onto its source stripes, which it holds for as long (`heldInputBuffers`).
    bool lendsSource = false;
    /// It reads each source row where `getRowPitch` puts it, so that another module's windows can feed it.
    bool readsWindows = false;
};

/// One stage of a chain. Only the executor calls a module, one operation at a time, on the caller's thread.
class ICoreModule {
public:
    virtual ~ICoreModule() = default;

    /// A pure description: it is also asked of modules that are never initialised.
    virtual ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) = 0;

    /// Acquires all that any number of frames need. After a failure only the destructor runs.
    virtual ModuleStatus initialize(const CommonParam* common, const void* moduleParam) = 0;

    /// With null, arms the module for a frame, also after one that failed half-way. With a block, changes its
    /// parameters between frames.
    virtual ModuleStatus setParam(const void* moduleParam) = 0;

    /// Takes at most one stripe and writes at most one; a destination left with no data is not passed on.
    /// `src` is null for the first module and while draining, `dst` for the last module.
    virtual ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) = 0;

    virtual ModuleStatus uninitialize() = 0;
    virtual uint32_t holdsPreviousSource() const = 0;
    virtual ModuleState getState() const = 0;
    virtual uint32_t getReserved(uint32_t out[3]) const = 0;
    virtual const char* getErrorMessage() const = 0;

    /// The frame has failed: a module that was still in it is between frames again, and so takes new parameters.
    virtual void abandonFrame() = 0;
};

/// The state and the error text that every module has.
class ModuleBase : public ICoreModule {
public:
    ModuleStatus uninitialize() override
    {
        state_ = ModuleState::Uninitialized;
        return ModuleStatus::Ok;
    }
    uint32_t holdsPreviousSource() const override { return 0; }
    ModuleState getState() const final { return state_; }
    uint32_t getReserved(uint32_t out[3]) const final
    {
        std::fill_n(out, 3, 0u);
        return 0;
    }
    const char* getErrorMessage() const override { return error_.c_str(); }
    void abandonFrame() final
    {
        if (state_ == ModuleState::Streaming || state_ == ModuleState::Draining)
            state_ = ModuleState::Idle;
    }

protected:
    [[gnu::format(printf, 3, 4)]] ModuleStatus fail(ModuleStatus status, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        error_.write(format, args);
        va_end(args);
        return status;
    }

    ModuleState state_ = ModuleState::Uninitialized;
    ErrorText error_;
};

using ModulePtr = std::unique_ptr<ICoreModule>;

/// The body of every factory: a new module, or null when memory is short.
template <class Module, class... Args>
ModulePtr makeModule(Args&&... args) noexcept
{
    try {
        return std::make_unique<Module>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace talvo_plexa
