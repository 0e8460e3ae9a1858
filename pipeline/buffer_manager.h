// The queue of stripes between two neighbouring modules.
#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

/// The caller's planes of one frame: host addresses or OpenCL memory objects, and their sizes in bytes.
struct UserBuffers {
    PerPlane<void*> plane{};
    PerPlane<uint32_t> planeSize{};
};

/// Host buffers next to a transfer can be staging memory that the device reaches directly.
enum class PinnedMode : uint32_t { None = 0, HostWrites = 1, DeviceWrites = 2 };

struct BufferManagerParam {
    BufferManagerType managerType = BufferManagerType::Fixed;
    const ClResource* clResource = nullptr;
    const void* metalResource = nullptr;
    VideoBufferDesc desc; ///< The producer's output.
    uint32_t numBuffers = 1;
    uint32_t minSrcBuffers = 1;      ///< Filled buffers needed before the consumer may take the oldest.
    uint32_t reservedDstBuffers = 0; ///< Released buffers that the consumer still reads.
    PinnedMode pinnedMode = PinnedMode::None;
    uint32_t metalFlag = 0;
    PerPlane<uint32_t> marginRows{};
    uint32_t threads = 1; ///< Workers that may share the host's copying of margin rows.
    ImageLimit largestImage;
};

/// Buffers cycle first in, first out: free, with the producer, filled, with the consumer, free.
///
/// A buffer is handed out once its event has been waited for: by `queue` for OpenCL memory, else by the host. A queue
/// given to commit or release gets a marker for the other side to wait on; the executor gives one only where producer
/// and consumer use different queues.
class IBufferManager {
public:
    virtual ~IBufferManager() = default;

    virtual ModuleStatus getRequiredMemory(const BufferManagerParam* param, MemorySize* out) = 0;
    virtual ModuleStatus initialize(const BufferManagerParam* param) = 0;
    /// Starts a frame, dropping what a failed one left. Only the manager of caller memory takes `userBuffers`.
    virtual ModuleStatus reset(const UserBuffers* userBuffers) = 0;

    virtual uint32_t getNumDstAvailable() const = 0;
    /// `*out` is null when none is available.
    virtual ModuleStatus getDstBuffer(cl_command_queue queue, IVideoBuffer** out) = 0;
    /// A buffer without data is ignored, and handed out again.
    virtual ModuleStatus commitDstBuffer(cl_command_queue queue, IVideoBuffer* buffer) = 0;

    virtual uint32_t getNumSrcAvailable() const = 0;
    /// `*out` is null when none is available.
    virtual ModuleStatus getSrcBuffer(cl_command_queue queue, IVideoBuffer** out) = 0;
    /// No manager supports sizes other than 0.
    virtual ModuleStatus getSrcBufferSized(cl_command_queue queue, IVideoBuffer** out,
                                           const uint32_t sizes[kMaxPlanes]) = 0;
    virtual ModuleStatus releaseSrcBuffer(cl_command_queue queue, IVideoBuffer* buffer) = 0;

    virtual const char* getErrorMessage() const = 0;
    virtual ModuleStatus uninitialize() = 0;

    virtual ModuleStatus reservedOp13() { return metalNotSupported(); }
    virtual ModuleStatus reservedOp14() { return metalNotSupported(); }
    virtual ModuleStatus reservedOp15() { return metalNotSupported(); }
    virtual ModuleStatus reservedOp16() { return metalNotSupported(); }
};

/// Null for an unknown type, or when memory is short.
std::unique_ptr<IBufferManager> createBufferManager(BufferManagerType type);

} // namespace talvo_plexa
