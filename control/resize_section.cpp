// The part of a chain that brings the picture to the output's size.

#include "control/chain_builder.h"
#include "control/chain_rules.h"
#include "control/resize_patterns.h"
#include "control/resolution.h"
#include "control/stage_blocks.h"
#include "control/validation.h"
#include "resize/bicubic.h"
#include "resize/box_filter.h"
#include "resize/resizer.h"
#include "resize/to_rgba_float.h"

namespace talvo_plexa {
namespace {

constexpr float kCatmullRom = -0.5f;

/// The largest power of two that divides the frame and does not shrink `from` below `to`.
uint32_t boxFactor(float from, float to, uint32_t frameSize)
{
    uint32_t factor = 1;
    for (uint64_t next = 2; next <= frameSize && frameSize % next == 0; next *= 2) {
        if (!(to > 0.0f && from / to + kPixelTolerance >= static_cast<float>(next)))
            break;
        factor = static_cast<uint32_t>(next);
    }
    return factor;
}

} // namespace

int ChainBuilder::addResizer()
{
    if (needsFreeResizer(param_))
        return addFreeResizer();
    return param_.is_development ? addDevelopResizer() : addAdjustResizer();
}

int ChainBuilder::addFreeResizer()
{
    auto [frame, rects] = getFreeResize(param_);
    const bool reducedByDecoder = param_.is_development && getDecodeLevel(param_) != 0;
    if (!reducedByDecoder && !param_.process_mode.disablesBoxFilter())
        TALVO_PLEXA_CHECK(addBoxFilter(frame, rects));
    return isIdentityResize(frame, param_.scaling.output, rects) ? RESULT_OK : addBicubic(frame, rects);
}

/// Leaves in `frame` and `rects` what remains for the bicubic to do.
int ChainBuilder::addBoxFilter(Size& frame, ResizeRects& rects)
{
    // The box sums a block across as many stripes as it spans, so neither the stripes nor the device bound it.
    const uint32_t scaleX = boxFactor(rects.source.width, rects.dest.width, frame.width);
    const uint32_t scaleY = boxFactor(rects.source.height, rects.dest.height, frame.height);
    if (scaleX == 1 && scaleY == 1)
        return RESULT_OK;

    const BoxFilterParam block{frame.width, frame.height, scaleX, scaleY, param_.threadCount(), kRowsPerChunk};
    const auto x = static_cast<float>(scaleX), y = static_cast<float>(scaleY);
    frame = {frame.width / scaleX, frame.height / scaleY};
    rects.source = {rects.source.x / x, rects.source.y / y, rects.source.width / x, rects.source.height / y};
    return add("ResizerBF", createBoxFilter(), param_.deviceBufferType(), block);
}

int ChainBuilder::addBicubic(Size frame, const ResizeRects& rects)
{
    const BufferType type = param_.deviceBufferType();
    const bool rescales = !isSameIntegralRect(rects.source, rects.dest);
    const auto [black, white] = param_.inputLevels();
    // On the host a stripe has few rows for many workers, and rows alike in cost: they go one at a time.
    const BicubicParam block{.coef = kCatmullRom,
                             .srcWidth = frame.width,
                             .srcHeight = frame.height,
                             .srcRect = roundRect(rects.source),
                             .srcRectF = rects.source,
                             .dstWidth = param_.scaling.output.width,
                             .dstHeight = param_.scaling.output.height,
                             .dstRect = roundRect(rects.dest),
                             .dstRectF = rects.dest,
                             .threads = param_.threadCount(),
                             .linesPerChunk = 1,
                             .readsPlanes = rescales && !param_.device,
                             .black = black,
                             .white = white};
    BufferType sourceType = type;
    if (rescales && param_.device) {
        // The device samples an image of RGBA pixels, of the columns that the taps reach; the host reads the planes
        // themselves.
        const ColumnSpan columns = getBicubicImageColumns(block);
        if (columns.count > largestImage_.width)
            return error_.fail(RESULT_INVALID_PARAMETER,
                               "Resize needs an OpenCL image %u wide, and the device's are at most %zu", columns.count,
                               largestImage_.width);
        sourceType = BufferType::ClImage;
        TALVO_PLEXA_CHECK(add("ToRgbaFloat", createToRgbaFloat(), type, sourceType,
                              ToRgbaFloatParam{black, white, param_.threadCount(), 1, columns.first, columns.count}));
    }
    return add("ResizerBC", createBicubic(), sourceType, type, block);
}

int ChainBuilder::addDevelopResizer()
{
    const uint32_t resolution = param_.output_resolution, quality = param_.debayer_quality;
    if (!suitsDevelopResizer(param_.format, resolution, quality, getDecodeLevel(param_)))
        return error_.fail(RESULT_INVALID_PARAMETER, "Fixed-ratio resize from %s to %s not supported",
                           param_.format.getTypeName(), getResolutionName(resolution));
    if (const auto pattern = getPreResizeMode(param_.format, resolution, quality))
        TALVO_PLEXA_CHECK(addFixedResizer(*pattern, param_.inputLevels()));

    const uint32_t pattern = getDevelopResizeMode(param_.format, resolution, quality);
    if (const auto size = getImposedSize(pattern)) {
        // The letterbox rows are painted all the same.
        pictureArea_.width = static_cast<int32_t>(size->width) - 2 * pictureArea_.x;
        pictureArea_.height += static_cast<int32_t>(size->height) - static_cast<int32_t>(param_.scaling.output.height);
    }
    return addFixedResizer(pattern, param_.inputLevels());
}

int ChainBuilder::addAdjustResizer()
{
    const auto pattern = getAdjustResizeMode(param_.input_resolution, param_.output_resolution);
    return pattern ? addFixedResizer(*pattern, {}) : refuseResize(param_, error_);
}

int ChainBuilder::addFixedResizer(uint32_t pattern, Levels levels)
{
    ResizerParam block{.proc_pattern = pattern, .black = levels.black, .white = levels.white};
    if (param_.device)
        return add("Resizer", createResizer(), BufferType::ClBuffer, block);
    block.threads = param_.threadCount();
    return add("CpuResizer", createCpuResizer(), BufferType::Host, block);
}

} // namespace talvo_plexa
