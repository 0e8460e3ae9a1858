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

/// The pattern between two rasters, if there is one.
std::optional<uint32_t> getAdjustResizeMode(uint32_t inputResolution, uint32_t outputResolution);

} // namespace talvo_plexa
