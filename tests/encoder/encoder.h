// Makes frames of any bitstream type for tests and benchmarks:
//
//     const EncodedFrame grey = encodeFlat({KB7RAW_BITSTREAM_2K}, 1000, 1000, 1000);
//     const EncodedFrame ramp = encodeScene(yt41(96, 64), [](uint32_t, uint32_t x, uint32_t) { return 512 + x; });
//     const Picture picture = developer.develop(ramp.bytes);
//
// Values are linear: black is 512 and white 4608. RAW frames are lossless. A ZELT frame holds the nearest that its
// codes can say, from 368 up: within 0.4 % in version 1, and within about 1 in version 2.
#pragma once

#include "talvo_plexa.h"
#include "tests/support/picture.h"

#include <array>
#include <functional>
#include <vector>

namespace talvo_plexa::test {

struct FrameFormat {
    uint32_t type = YT41_ZELT_BITSTREAM;
    /// The stored size of the mosaic, or 0 for the type's own. The decoder module also takes RAW frames of any size.
    uint32_t width = 0, height = 0;
    uint32_t zeltVersion = 1;
    std::array<int16_t, 6> matrixTerms{}; ///< Of a ZELT frame's header matrix, in units of 1/1024.
    uint32_t planesLevel = 0;             ///< The decode level of `EncodedFrame::planes`.
};

/// The one type that can be small: from 2 x 16.
inline FrameFormat yt41(uint32_t width, uint32_t height, uint32_t zeltVersion = 1)
{
    return {YT41_ZELT_BITSTREAM, width, height, zeltVersion};
}

struct EncodedFrame {
    FrameFormat format; ///< With the size filled in.
    std::vector<uint8_t> bytes;
    /// Exactly what decoding gives, without gains and margins; a high-frame-rate mosaic as it is coded.
    Picture planes;
};

/// The value of a colour (0 red, 1 green, 2 blue) at a pixel of the stored picture.
using Scene = std::function<double(uint32_t plane, uint32_t x, uint32_t y)>;

EncodedFrame encodeScene(const FrameFormat& format, const Scene& scene);

/// `mosaic` has the shape of the frame's level-0 `planes`.
EncodedFrame encodeMosaic(const FrameFormat& format, const Picture& mosaic);

EncodedFrame encodeFlat(const FrameFormat& format, double red, double green, double blue);

/// A gentle ramp with as much noise as takes about 3 bits a sample.
EncodedFrame encodeNoisy(const FrameFormat& format, uint32_t seed = 0);

/// Patches from flat to violently noisy, which need zero runs and all group widths. Like a flat frame, it is made
/// quickly at any size, since a tall one repeats its rows.
EncodedFrame encodePatchwork(const FrameFormat& format, uint32_t seed = 0);

/// Steps that rise to the right and downwards, and repeat their rows too: the cheapest frame in which a misplaced row
/// or strip shows.
EncodedFrame encodeSteps(const FrameFormat& format);

} // namespace talvo_plexa::test
