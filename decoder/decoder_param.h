#pragma once

#include <cstdint>

namespace talvo_plexa {

/// Each decode level halves the picture.
constexpr uint32_t kMaxDecodeLevel = 4;

/// The decoder module's parameters. Between frames only the black level and the gains can change.
struct DecoderParam {
    uint32_t linesPerCall = 64; ///< Rows of the mosaic, or of the reduced picture, in one stripe.
    uint32_t threads = 1;
    uint32_t bitstreamType = 0; ///< A `BITSTREAM_TYPE`.
    uint32_t scale = 0;         ///< The decode level: 0 gives the mosaic, 1 to 4 planar RGB at 1/2 to 1/16.
    bool hfrSelect = false;     ///< Deliver a high-frame-rate mosaic as it is coded, not widened to double Bayer.
    uint32_t width = 0;         ///< Delivered size at the decode level; beyond the decoded picture it is mirrored.
    uint32_t height = 0;
    uint32_t blackLevel = 512; ///< The level that the gains leave unchanged.
    bool gainsValid = false;
    float gainR = 1, gainG = 1, gainB = 1;
    uint32_t fullWidth = 0; ///< Stored size at level 0.
    uint32_t fullHeight = 0;
};

} // namespace talvo_plexa
