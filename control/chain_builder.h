#pragma once

#include "colorconv/color_conv_param.h"
#include "control/chain.h"
#include "control/plexa_param.h"
#include "pipeline/end_point.h"

#include <cstdio>

namespace talvo_plexa {

/// Describes the work of a validated configuration as a chain of modules. It acquires nothing that frames need, so a
/// dry run can use it too. After a failure the chain is fit only to be destroyed.
class ChainBuilder {
public:
    ChainBuilder(const PlexaParam& param, Chain& chain, ErrorText& error) : param_(param), chain_(chain), error_(error)
    {
    }

    /// Registers the modules, prepares the pipeline and fills the chain's attribute.
    int build(FILE* clProfile);

private:
    int configure(FILE* clProfile);
    int addStartPoint(const EndPointParam& input, BufferType type);
    int addHostCopy(uint32_t callerBufferType);
    int addEndPoint();

    // develop_chain.cpp
    int buildDevelopPipeline();
    int addDebayer();
    int addForcedDebayer(uint32_t variant);
    int addGpuFullDebayer();
    int addSimpleDebayer(bool fullThreads, uint32_t localWorkSize);
    int addStandardDebayer();

    // adjust_chain.cpp
    int buildAdjustPipeline();
    int addAdjustStartPoint();

    // resize_section.cpp
    int addResizer();
    int addFreeResizer();
    int addBoxFilter(Size& frame, ResizeRects& rects);
    int addBicubic(Size frame, const ResizeRects& rects);
    int addDevelopResizer();
    int addAdjustResizer();
    int addFixedResizer(uint32_t pattern, Levels levels);

    // color_section.cpp
    int addColorConversion();
    int addFormatConv();
    int addYuv422Conv();
    int addColorModule(const char* name, const ColorConvDevelopmentParam& block, ICoreModule** kept);
    int addColorModule(const char* name, const ColorConvAdjustmentParam& block, ICoreModule** kept);

    /// Registers a module that reads and writes memory of one type, and notes it in `kept`.
    template <class Block>
    int add(const char* name, ModulePtr module, BufferType type, const Block& block, ICoreModule** kept = nullptr)
    {
        if (kept)
            *kept = module.get();
        return add(name, std::move(module), type, type, block);
    }

    template <class Block>
    int add(const char* name, ModulePtr module, BufferType source, BufferType destination, const Block& block)
    {
        return chain_.toResult(
            chain_.pipeline.registerModule(name, std::move(module), source, destination, makeModuleParam(block)),
            error_);
    }

    const PlexaParam& param_;
    Chain& chain_;
    ErrorText& error_;
    IntRect pictureArea_ = param_.scaling.placement; ///< Within the planes that the chain delivers.
    ImageLimit largestImage_;                        ///< The device's.
    bool colorRefusesBlackLines_ = false;            ///< The colour stage's block leaves its frame no rows of picture.
};

} // namespace talvo_plexa
