// What the colour module asks of the device that it runs on.
#pragma once

#include "colorconv/color_conv_param.h"
#include "pipeline/module.h"

#include <algorithm>
#include <memory>

namespace talvo_plexa {

/// Does the pixel work. The module has validated all that an engine is given. Every `block` is the head of a whole
/// block of the module's kind, and has the output format of the first.
class ColorConvEngine {
public:
    virtual ~ColorConvEngine() = default;

    /// Also asked of an engine that is never initialised.
    virtual MemorySize getRequiredMemory(ColorConvKind kind, const CommonParam& common,
                                         const ColorConvParamBase& block) const = 0;

    /// Prepares all that a frame needs. `error` outlives the engine and takes all its messages.
    virtual ModuleStatus initialize(ColorConvKind kind, const CommonParam& common, const ColorConvParamBase& block,
                                    ErrorText& error) = 0;

    virtual ModuleStatus setParam(const CommonParam& common, const ColorConvParamBase& block) = 0;

    /// Converts one stripe, whose place in the frame `dst` already states: done on return on the CPU, enqueued on
    /// `queue` on a device. With `flip_v` the engine reverses the lines inside the stripe.
    virtual ModuleStatus process(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) = 0;

    /// Releases everything. Safe in any state, also after an `initialize` that failed.
    virtual ModuleStatus uninitialize() = 0;
};

// Neither starts a thread or calls OpenCL. Both throw `std::bad_alloc` when memory is short.
std::unique_ptr<ColorConvEngine> createColorConvCpu();
std::unique_ptr<ColorConvEngine> createColorConvCl();

/// The rows of a destination stripe from `getValidRowBegin` up to `getValidRowEnd` are picture, and the others
/// letterbox. Either bound may lie beyond the stripe's end.
inline uint32_t getValidRowBegin(const IVideoBuffer& dst, uint32_t blackLines)
{
    return blackLines - std::min(blackLines, dst.getDataLineOffset(0));
}
inline uint32_t getValidRowEnd(const IVideoBuffer& dst, uint32_t blackLines)
{
    const uint32_t pictureEnd = dst.getPlaneHeight(0) - blackLines;
    return pictureEnd - std::min(pictureEnd, dst.getDataLineOffset(0));
}

} // namespace talvo_plexa
