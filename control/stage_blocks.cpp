/*
 * Turns the control's parameters into the blocks that the decoder, sharpness and pixel effect
 * modules take. No state is kept here, so a setter can build a block from a changed copy of the
 * parameters and drop it if a module refuses.
 */
#include "control/stage_blocks.h"

#include "control/chain_rules.h"

#include <cmath>

namespace talvo_plexa {
namespace {

bool isUnity(float gain)
{
    // The ratios are float quotients, so near misses count as 1: 1.00005 is unity, 1.0002 is not.
    constexpr float kTolerance = 0.0001f;
    return std::abs(gain - 1.0f) < kTolerance;
}

} // namespace

DecoderParam makeDecoderParam(const PlexaParam& param)
{
    // Green stays at 1 and the other two are relative to it. Equal base and target give ratios of
    // 1, and the gains are then marked as not valid.
    const auto [red, blue] = getWhiteBalanceGainRatio(param.format, param.white_balance);
    return makeDecoderParamWithGain(param, !(isUnity(red) && isUnity(blue)), red, 1.0f, blue);
}

DecoderParam makeDecoderParamWithGain(const PlexaParam& param, bool gainsValid, float red, float green, float blue)
{
    const uint32_t level = getDecodeLevel(param);
    // Only a decoder output that does not deliver the coded size takes the raw size; development
    // takes the coded one.
    const bool deliversStoredSize = param.process_mode.isDecoderOutput() && !param.process_mode.deliversCodedSize();
    const Size size = deliversStoredSize ? param.format.getRawSize(level) : param.format.getCodedSize(level);
    return {.linesPerCall = static_cast<uint32_t>(getLinesPerUnit(param)),
            .threads = param.threadCount(),
            .bitstreamType = param.format.getType(),
            .scale = level,
            .width = size.width,
            .height = size.height,
            .blackLevel = param.inputLevels().black,
            .gainsValid = gainsValid,
            .gainR = red,
            .gainG = green,
            .gainB = blue,
            .fullWidth = param.format.getRawWidth(),
            .fullHeight = param.format.getRawHeight()};
}

SharpnessParam makeSharpnessParam(const PlexaParam& param, int32_t percent)
{
    // A percent of 150 becomes a ratio of 1.5; the range that setSharpness admits gives -3 to 5.
    return {.threads = param.threadCount(), .chunk = 1, .ratio = static_cast<float>(percent) / 100.0f};
}

PixelEffectParam makePixelEffectParam(const PlexaParam& param)
{
    const ScalingBlock& scaling = param.scaling;
    return {.effectiveArea = scaling.placement,
            .markerEnabled = scaling.hasMarker(),
            .markerArea = scaling.markerRect,
            .markerThickness = saturateToInt(scaling.markerThickness),
            .markerIntensity = scaling.markerIntensity,
            .blankingLevel = scaling.blankingLevel,
            .threads = param.threadCount(),
            .rowsPerChunk = kRowsPerChunk};
}

} // namespace talvo_plexa
