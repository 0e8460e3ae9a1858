#pragma once

#include "pipeline/module_pipeline.h"
#include "tests/support/test_device.h"

#include <optional>

namespace talvo_plexa::test {

struct ChainOptions {
    uint32_t stripeRows = 64; ///< Of the input's tallest plane; the other planes get their share.
    uint32_t threads = 1;     ///< For `CommonParam`; most modules take theirs from their own block.
    bool overlap = false;
    BufferType inputType = BufferType::Host;  ///< Where the caller's input lives.
    BufferType outputType = BufferType::Host; ///< Where the caller's output lives.
    /// Copy the input into the chain's own buffers where no transfer does. Without that, the first module reads
    /// windows onto the caller's memory, and cannot have margins.
    bool copyInput = true;
    FILE* clProfile = nullptr;
};

/// Runs modules in the real executor, between a start and an end point:
///
///     TestChain chain(input, {.stripeRows = 16});
///     chain.add("Sharpness", createSharpness(), BufferType::ClBuffer, SharpnessParam{...});
///     const Picture output = chain.run(input);
class TestChain {
public:
    /// Only the shape of `input` matters.
    explicit TestChain(const Picture& input, const ChainOptions& options = {});

    /// Appends a module, and returns it for `pipeline().setModuleParam` and for questions.
    template <class Param>
    ICoreModule* add(const char* name, ModulePtr module, BufferType src, BufferType dst, const Param& param)
    {
        return addBlock(name, std::move(module), src, dst, makeModuleParam(param));
    }
    template <class Param>
    ICoreModule* add(const char* name, ModulePtr module, BufferType type, const Param& param)
    {
        return add(name, std::move(module), type, type, param);
    }

    // Each of these does the steps before it, if they are still to do.
    ModuleStatus prepare();
    ModuleStatus initialize();
    /// `output` is given the chain's output shape, unless it has it already.
    ModuleStatus run(const Picture& input, Picture& output);
    /// Throws the error text on failure.
    Picture run(const Picture& input);

    /// As "name: text".
    std::string error() const { return pipeline_.getErrorMessage(); }
    const VideoBufferDesc& outputDesc() const { return outputDesc_; }
    const MemorySize& memory() const { return memory_; }
    ModulePipeline& pipeline() { return pipeline_; }

private:
    ICoreModule* addBlock(const char* name, ModulePtr module, BufferType src, BufferType dst, ModuleParam param);

    ChainOptions options_;
    ModulePipeline pipeline_;
    bool empty_ = true;
    bool needsDevice_ = false;
    std::optional<ModuleStatus> prepared_, initialized_;
    VideoBufferDesc outputDesc_;
    MemorySize memory_;
};

} // namespace talvo_plexa::test
