#include "control/chain_rules.h"

#include "control/resolution.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

/// Short stripes stay in the processor's caches; tall ones make a kernel launch worth its cost.
constexpr uint32_t kCpuLines = 64;
/// Each stage ends with its workers waiting for the slowest of them. Among many, a short stripe's shares are so small
/// that these waits cost more than the caches save.
constexpr uint32_t kManyWorkers = 6;
constexpr uint32_t kManyWorkersCpuLines = 128;
constexpr uint32_t kDeviceLines = 256;

} // namespace

uint32_t getDecodeLevel(const BitstreamFormat& format, uint32_t resolution, const ScalingBlock* scaling,
                        uint32_t debayerQuality)
{
    if (debayerQuality == DEBAYER_HIGH_QUALITY && isHighQualityDebayerAvailable(resolution, format))
        return 0;
    if (const auto level = getResolutionLevel(resolution))
        return *level;

    const Size target = resolution == OUTPUT_REZ_FREE && scaling ? scaling->output : getRaster(resolution);
    if (target.empty())
        return 0;
    const uint32_t ratio = std::min(format.getActiveWidth() / target.width, format.getActiveHeight() / target.height);
    uint32_t level = 0;
    while (level < kMaxDecodeLevel && ratio >= 2u << level)
        ++level;
    return level;
}

uint32_t getDecodeLevel(const PlexaParam& param)
{
    return getDecodeLevel(param.format, param.output_resolution, &param.scaling, param.debayer_quality);
}

namespace {

uint64_t getLinesPerUnit(const PlexaParam& param, uint32_t cpuLines)
{
    uint64_t lines = param.process_mode.isDecoderOutput() || param.device ? kDeviceLines : cpuLines;
    if (param.is_development) {
        const uint32_t height = param.format.getHeight(getDecodeLevel(param));
        while (lines > height && lines > kCpuLines)
            lines /= 2;
    }
    return lines << param.process_mode.linesShift();
}

} // namespace

uint64_t getLinesPerUnit(const PlexaParam& param)
{
    return getLinesPerUnit(param, param.threadCount() >= kManyWorkers ? kManyWorkersCpuLines : kCpuLines);
}

bool getScalingMode(const BitstreamFormat& format, uint32_t resolution, bool decoderOutput)
{
    if (resolution == OUTPUT_REZ_QKP)
        return format.is4K() || format.is2K();
    if (resolution == OUTPUT_REZ_FULL)
        return !decoderOutput;
    return !getFringeLevel(resolution);
}

bool needsFreeResizer(const PlexaParam& param)
{
    return param.has_resizer || (param.is_development && !param.format.isLegacyFamily()) ||
           !param.process_mode.usesFixedResizer();
}

namespace {

/// The frame that reaches the resizer, and the picture inside it.
struct Source {
    Size frame;
    FloatRect picture;
    /// The picture at full size, in the frame's pixels: the decode level shrinks it exactly by this.
    FloatRect fullPicture;
    float levelScale = 1;
};

Source sourceOf(const PlexaParam& param)
{
    if (!param.is_development)
        return {param.input_size, wholeRect(param.input_size), wholeRect(param.input_size)};

    const BitstreamFormat& format = param.format;
    const uint32_t level = getDecodeLevel(param);
    const uint32_t scale = format.isKA9Standard() && isEightKClass(param.output_resolution) ? 2 : 1;
    const auto scaled = [&](uint32_t pixels) { return static_cast<float>(pixels * scale); };
    const auto pictureAt = [&](uint32_t at) {
        return FloatRect{scaled(format.getMarginX(at)), scaled(format.getMarginY(at)),
                         scaled(format.getActiveWidth(at)), scaled(format.getActiveHeight(at))};
    };
    // A mosaic is made of row pairs. Only a wide margin leaves a coded height odd, so no active row is lost.
    const uint32_t height = level == 0 ? format.getHeight() / 2 * 2 : format.getHeight(level);
    return {{format.getWidth(level) * scale, height * scale},
            pictureAt(level),
            pictureAt(0),
            1.0f / static_cast<float>(1u << level)};
}

/// Where the resize takes the picture from, and where it puts it.
///
/// A reduced decode rounds the picture up to whole samples, which moves its aspect a little. Mostly the fit does not
/// notice. Where it does, the picture's own fit rounds to other pixels than the placement, which was fitted at full
/// size: narrower or shorter, it would leave columns or rows of the placement unwritten, and wider or taller, it would
/// stretch the picture into the margin around the placement. Wherever the two differ, the fit at full size holds,
/// with the picture shrunk exactly by the level.
ResizeRects resizeRectsOf(const Source& source, const ScalingBlock& scaling)
{
    const ResizeRects rects = computeResizeRects(source.picture, scaling);
    if (source.levelScale == 1.0f)
        return rects;
    const ResizeRects fullSize = computeResizeRects(source.fullPicture, scaling);
    if (roundRect(rects.dest) == roundRect(fullSize.dest))
        return rects;
    const FloatRect& from = fullSize.source;
    const float s = source.levelScale;
    return {{from.x * s, from.y * s, from.width * s, from.height * s}, fullSize.dest};
}

} // namespace

FreeResize getFreeResize(const PlexaParam& param)
{
    const Source source = sourceOf(param);
    return {source.frame, resizeRectsOf(source, param.scaling)};
}

bool needsPixelEffect(const PlexaParam& param)
{
    const ScalingBlock& scaling = param.scaling;
    const bool pillarBox = scaling.placement.x != 0 || scaling.placement.width != int64_t{scaling.output.width};
    return pillarBox || scaling.hasMarker();
}

} // namespace talvo_plexa
