// The chain of a colour adjustment.

#include "control/chain_builder.h"
#include "control/chain_rules.h"
#include "control/color_blocks.h"
#include "control/one_of.h"

namespace talvo_plexa {
namespace {

/// The formats whose readers cannot mirror a row, and which a stage of their own therefore unpacks first.
bool needsUnpacking(uint32_t inputFormat)
{
    return isOneOf(inputFormat, COLOR_FORMAT_V210, COLOR_FORMAT_AYUV_U16, COLOR_FORMAT_R10K, COLOR_FORMAT_ARGB_U16,
                   COLOR_FORMAT_YUV422_U16_SEMIPLANAR);
}

} // namespace

int ChainBuilder::buildAdjustPipeline()
{
    TALVO_PLEXA_CHECK(addAdjustStartPoint());
    TALVO_PLEXA_CHECK(addHostCopy(param_.input_buffer_type));

    // Resizing wants planar float, and linear light.
    const ResizeRects rects = computeResizeRects(wholeRect(param_.input_size), param_.scaling);
    const bool resizes = !isIdentityResize(param_.input_size, param_.scaling.output, rects);
    if (resizes || needsUnpacking(param_.color_conv->input_format))
        TALVO_PLEXA_CHECK(addColorModule("Log2Linear", makeLog2LinearParam(param_), &chain_.log2LinearModule));
    if (resizes)
        TALVO_PLEXA_CHECK(addResizer());

    TALVO_PLEXA_CHECK(addColorConversion());
    TALVO_PLEXA_CHECK(addHostCopy(param_.output_buffer_type));
    return addEndPoint();
}

int ChainBuilder::addAdjustStartPoint()
{
    const auto [width, height] = param_.input_size;
    EndPointParam input{param_.inputVideoFormat()};
    for (uint32_t p = 0; p < getPlaneCount(input.format); ++p) {
        input.planeSize[p] = static_cast<uint32_t>(getPlaneBytes(input.format, width, getLinesPerUnit(param_), p));
        input.planeWidth[p] = width;
        input.planeHeight[p] = height;
    }
    return addStartPoint(input, BufferType{param_.input_buffer_type});
}

} // namespace talvo_plexa
