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

bool needsPixelEffect(const PlexaParam& param)
{
    const ScalingBlock& scaling = param.scaling;
    const bool pillarBox = scaling.placement.x != 0 || scaling.placement.width != int64_t{scaling.output.width};
    return pillarBox || scaling.hasMarker();
}

} // namespace talvo_plexa
