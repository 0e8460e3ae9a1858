// The output resolutions: their rasters, and which bitstream formats offer them.
#pragma once

#include "control/bitstream_format.h"
#include "control/size.h"

#include <cstdint>
#include <optional>

namespace talvo_plexa {

inline constexpr uint32_t kMaxDesqueezeIndex = 6;

bool isKnownResolution(uint32_t resolution);
const char* getResolutionName(uint32_t resolution);

/// 0 for the level resolutions, the free one and unknown values.
uint32_t getOutputWidth(uint32_t resolution);
uint32_t getOutputHeight(uint32_t resolution);
inline Size getRaster(uint32_t resolution)
{
    return {getOutputWidth(resolution), getOutputHeight(resolution)};
}

/// The aspect to which the picture is cropped when the caller gives no resizer control; empty for none.
Size getFrameSize(uint32_t resolution);
/// The de-squeeze that applies when the caller gives no resizer control.
uint32_t getDesqueezeIndex(uint32_t resolution);
/// The letterbox rows that the fixed-ratio resizer leaves above and below the picture.
uint32_t getDesqueezeCrop(uint32_t resolution);
/// 0 for an index above kMaxDesqueezeIndex.
float getDesqueezeFactor(uint32_t index);

bool isFourKFamily(uint32_t resolution);
bool isTwoKFamily(uint32_t resolution);
bool isDesqueezedHd(uint32_t resolution);
/// The rasters that the double-resolution debayer serves.
bool isEightKClass(uint32_t resolution);

/// The decode level that OUTPUT_REZ_FULL to OUTPUT_REZ_SIXTEENTH name.
std::optional<uint32_t> getResolutionLevel(uint32_t resolution);
/// The decode level at which a 4K frame, fringe included, is OUTPUT_REZ_4KP to OUTPUT_REZ_QKP.
std::optional<uint32_t> getFringeLevel(uint32_t resolution);

bool isResolutionAvailable(const BitstreamFormat& format, uint32_t resolution, bool hasResizerControl);
bool isHighQualityDebayerAvailable(uint32_t resolution, const BitstreamFormat& format);

} // namespace talvo_plexa
