// Which of the fixed-ratio resizer's patterns serves a request.
#pragma once

#include "control/bitstream_format.h"

#include <cstdint>
#include <optional>

namespace talvo_plexa {

/// The pattern that takes the decoded (and demosaiced) frame to `resolution`.
uint32_t getDevelopResizeMode(const BitstreamFormat& format, uint32_t resolution, uint32_t debayerQuality);

/// The pattern that runs first, if the one above expects a smaller picture than a full decode gives.
std::optional<uint32_t> getPreResizeMode(const BitstreamFormat& format, uint32_t resolution, uint32_t debayerQuality);

/// False where the patterns would crop a picture that has twice the size that they expect, and not reduce it.
bool suitsDevelopResizer(const BitstreamFormat& format, uint32_t resolution, uint32_t debayerQuality,
                         uint32_t decodeLevel);

/// The size that a pattern delivers whatever the resolution; empty for one that delivers the resolution's own.
std::optional<Size> getImposedSize(uint32_t pattern);

/// The pattern between two rasters, if there is one.
std::optional<uint32_t> getAdjustResizeMode(uint32_t inputResolution, uint32_t outputResolution);

} // namespace talvo_plexa
