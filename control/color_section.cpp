// The part of a chain that converts the colours, paints bars and markers, and makes the output format.

#include "colorconv/color_conv.h"
#include "control/chain_builder.h"
#include "control/chain_rules.h"
#include "control/color_blocks.h"
#include "control/stage_blocks.h"
#include "finishing/yuv422_conv.h"

namespace talvo_plexa {

// Adds the colour stages in the order in which a frame passes through them: the conversion, then
// the pixel effect with a format conversion behind it, then the 4:2:2 stage. A stage that cannot
// be added ends the method with its status.
int ChainBuilder::addColorConversion()
{
    // Generic because withColorConvParam may hand over either type of block; the overloads of
    // addColorModule then pick the matching kind of module at compile time.
    const auto addColorConv = [&](const auto& block) {
        const Size frame = param_.scaling.output;
        // Judged against the output frame, so param_.scaling must be settled before this runs.
        colorRefusesBlackLines_ = refusesForBlackLines(block, frame.width, frame.height);
        return addColorModule("ColorConv", block, &chain_.colorConvModule);
    };
    TALVO_PLEXA_CHECK(withColorConvParam(param_, chain_.colorOpt, chain_.log2LinearModule != nullptr, addColorConv));
    if (needsPixelEffect(param_)) {
        TALVO_PLEXA_CHECK(add("PixelEffect", createPixelEffect(), param_.deviceBufferType(),
                              makePixelEffectParam(param_), &chain_.pixelEffectModule));
        TALVO_PLEXA_CHECK(addFormatConv());
    }
    return isSubsampledOutput(param_.outputVideoFormat()) ? addYuv422Conv() : RESULT_OK;
}

int ChainBuilder::addFormatConv()
{
    // Both kinds of block fill the same slot, so users of formatConvModule need not know which one
    // was made.
    ICoreModule** kept = &chain_.formatConvModule;
    return param_.color_conv ? addColorModule("FormatConv", makeFormatConvParam(param_), kept)
                             : addColorModule("FormatConv", makeDevelopFormatConvParam(param_), kept);
}

int ChainBuilder::addYuv422Conv()
{
    if (param_.color_conv->out_white <= kLargest10BitCode)
        chain_.largestOutputCode = kLargest10BitCode;
    // Made after the cap above, because the block takes largestOutputCode as it stands at this
    // point.
    const Yuv422ConvParam block{param_.threadCount(), param_.outputVideoFormat(), chain_.largestOutputCode};
    return param_.device ? add("Yuv422Conv", createYuv422Conv(), BufferType::ClBuffer, block)
                         : add("CpuYuv422Conv", createCpuYuv422Conv(), BufferType::Host, block);
}

int ChainBuilder::addColorModule(const char* name, const ColorConvDevelopmentParam& block, ICoreModule** kept)
{
    return add(name, createColorConv(ColorConvKind::Development), param_.deviceBufferType(), block, kept);
}

int ChainBuilder::addColorModule(const char* name, const ColorConvAdjustmentParam& block, ICoreModule** kept)
{
    return add(name, createColorConv(ColorConvKind::Adjustment), param_.deviceBufferType(), block, kept);
}

} // namespace talvo_plexa
