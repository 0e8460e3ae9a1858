#pragma once

#include "opencl/object.h"
#include "opencl/profiler.h"
#include "pipeline/buffer_manager.h"
#include "pipeline/module_param.h"
#include "pipeline/stage_timer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace talvo_plexa {

struct PipelineSettings {
    bool userInput = true;        ///< The chain starts in the caller's memory.
    bool userOutput = true;       ///< The chain ends in the caller's memory.
    bool pinnedTransfers = true;  ///< Host buffers next to transfers are staging memory.
    uint32_t baseBufferCount = 4; ///< Buffers next to a transfer; 0 means the default.
    uint32_t numThreads = 1;
    bool overlap = false;      ///< Transfers run on queues of their own, beside the kernels.
    bool metalMode = false;    ///< Never supported.
    FILE* clProfile = nullptr; ///< Where to print each frame's OpenCL events, if anywhere.
    ImageLimit largestImage;   ///< Of the device; a module or a buffer that needs a larger image is refused.
};

/// The executor: carries frames, stripe by stripe, through a chain of modules on the calling thread.
///
/// Its life: `configure`, `registerModule` for each stage, `prepare`, `initialize`, any number of `runFrame`, and
/// `uninitialize`, which may come at any point and leaves it empty. A failure leaves its text in `getErrorMessage`.
class ModulePipeline {
public:
    ModulePipeline() = default;
    ModulePipeline(const ModulePipeline&) = delete;
    ModulePipeline& operator=(const ModulePipeline&) = delete;
    ~ModulePipeline() { uninitialize(); }

    void configure(const PipelineSettings& settings);

    /// Appends a stage. A null module or block, as a factory gives when memory is short, fails with `OutOfMemory`.
    ModuleStatus registerModule(const char* name, ModulePtr module, BufferType srcBufferType, BufferType dstBufferType,
                                ModuleParam moduleParam);

    /// Inserts transfers, passes descriptors down the chain and plans every boundary. Acquires neither threads nor
    /// buffers, so it also serves a dry run. Either result may be null.
    ModuleStatus prepare(MemorySize* memory, VideoBufferDesc* finalOutput);
    ModuleStatus getRequiredMemory(MemorySize* memory);

    /// The faults that `initialize` finds before it acquires anything, which a dry run cannot see.
    ModuleStatus checkInitialize(cl_device_id device);
    /// Without a `context`, a chain that needs one gets its own.
    ModuleStatus initialize(cl_device_id device, cl_context context);

    /// On return, with or without success, nothing touches the caller's memory any more.
    ModuleStatus runFrame(const UserBuffers* input, const UserBuffers* output);

    /// Changes a registered module's parameters between frames.
    ModuleStatus setModuleParam(ICoreModule* module, const void* param);

    void enableTiming();
    void printTimings(FILE* out) const;

    ModuleStatus uninitialize();

    const char* getErrorMessage() const { return error_.c_str(); }
    /// After a failed `prepare`, the module that refused; null when the failure was not a module's.
    const ICoreModule* getFailedModule() const { return failedModule_; }

    /// The chain's stages in order; after `prepare`, with its transfers.
    std::vector<std::string> getModuleNames() const;
    /// After `prepare`, the kind of buffers that each stage writes to the next.
    std::vector<BufferManagerType> getManagerTypes() const;
    /// After `prepare`, the format that a registered module reads; `Unknown` for one that the chain lacks.
    VideoFormat getInputFormat(const ICoreModule* module) const;

private:
    struct ModuleEntry {
        std::string name;
        ModulePtr module;
        CommonParam common;
        ModuleParam moduleParam;
        IBufferManager* inputManager = nullptr;
        std::unique_ptr<IBufferManager> outputManager;
        BufferManagerParam outputManagerParam;
        bool initialized = false;
        StageTimer getSrcTimer, processTimer, getDstTimer;
    };

    // These pass a status through, and take the text of a failure under the name of whoever failed.
    ModuleStatus checkModule(const ModuleEntry& entry, ModuleStatus status);
    ModuleStatus checkManager(const IBufferManager& manager, int boundary, ModuleStatus status);
    ModuleStatus checkOutputManager(const ModuleEntry& entry, ModuleStatus status);

    // Building a chain.
    ModuleStatus insertEntry(size_t index, const char* name, ModulePtr module, BufferType srcBufferType,
                             BufferType dstBufferType, ModuleParam moduleParam);
    ModuleStatus describe(ModuleEntry& entry, ModuleOutputInfo& info);
    ModuleStatus insertTransfers();
    ModuleStatus propagateDescriptors();
    ModuleStatus planBoundary(size_t boundary);
    bool uses(BufferType type) const;
    bool usesOpenCL() const;
    ModuleStatus initializeOpenCL(cl_device_id device, cl_context context);
    ModuleStatus createContext(cl_context callerContext);
    ModuleStatus createQueues();
    ModuleStatus releaseOpenCL();

    // Running a frame.
    ModuleStatus carryFrame(const UserBuffers* input, const UserBuffers* output);
    ModuleStatus armChain();
    ModuleStatus attachUserBuffers(const UserBuffers* input, const UserBuffers* output);
    ModuleStatus retainPlanes(const UserBuffers& buffers, VideoFormat format);
    ModuleStatus releaseRetainedPlanes(ModuleStatus status);
    ModuleStatus schedule();
    ModuleStatus step(ModuleEntry& entry);
    const ModuleEntry* neighbour(const ModuleEntry& entry, ptrdiff_t direction) const;
    ModuleStatus finishQueues(ModuleStatus status);
    cl_command_queue queueOf(const ModuleEntry& entry) const;

    ErrorText error_;
    const ICoreModule* failedModule_ = nullptr;
    PipelineSettings settings_;
    ClContext context_;
    ClQueue mainQueue_, uploadQueue_, downloadQueue_;
    ClResource clResource_;
    ClProfiler profiler_;
    std::vector<ModuleEntry> entries_;

    std::array<ClMemory, 2 * kMaxPlanes> retainedMemory_;
    size_t retainedCount_ = 0;
    cl_command_queue lastUsedQueue_ = nullptr;

    StageTimer flushTimer_, finishTimer_;
    bool timingEnabled_ = false;
    uint32_t frameCount_ = 0;
};

} // namespace talvo_plexa
