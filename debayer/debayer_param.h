// What the host and the device debayers have in common: their parameters and the shape of their output.
#pragma once

#include "pipeline/video_format.h"

#include <cstdint>
#include <optional>

namespace talvo_plexa {

/// Any other value counts as `Standard`.
enum class DebayerMode : uint32_t {
    Standard = 0,
    HighQuality = 1,
    DoubleResolution = 2, ///< Twice as wide and twice as tall, for the 8K-class rasters.
};

/// The domain in which the high-quality methods interpolate.
enum class ToneCurve : uint32_t {
    Linear = 0,
    Power = 1,       ///< code ^ (1 / `kToneGamma`)
    Logarithmic = 2, ///< ln(1 + code / `kToneLogOffset`)
};

constexpr float kToneGamma = 2.2222223f; ///< 1 / 0.45
constexpr float kToneLogOffset = 256.0f;

/// For "Debayer", "CpuDebayer" and "SimpleHfrDebayer", which normalise a sample x to (x - black) / (white - black).
struct DebayerModuleParam {
    DebayerMode mode = DebayerMode::Standard;
    uint32_t black = 512;
    uint32_t white = 5472;
    uint32_t threads = 0;       ///< Workers of "CpuDebayer".
    bool skipBlackFill = false; ///< The device does not zero the rows of a last stripe that lie below the frame.
    ToneCurve sub = ToneCurve::Linear;
};

/// Both levels are 16-bit codes, and there is a range between them to divide by. White may lie below black.
constexpr bool areUsableLevels(uint32_t black, uint32_t white)
{
    return black <= UINT16_MAX && white <= UINT16_MAX && black != white;
}

/// The planes of a mosaic, and of the picture made from it.
constexpr uint32_t kRedPlane = 0;
constexpr uint32_t kGreenPlane = 1;
constexpr uint32_t kBluePlane = 2;

/// Every other source is read as a double-Bayer mosaic.
constexpr bool isSingleBayer(const VideoBufferDesc& mosaic)
{
    return mosaic.format == VideoFormat::SingleBayerU16;
}

/// The rows of green samples that one stripe of a mosaic has room for.
constexpr uint32_t getGreenStripeRows(const VideoBufferDesc& mosaic)
{
    const PlaneDesc& green = mosaic.plane[kGreenPlane];
    return green.width == 0 ? 0 : green.size / green.width / uint32_t{sizeof(uint16_t)};
}

/// Planar float stripes with `columnsPerGreen` x `rowsPerGreen` pixels for each sample of the mosaic's green plane.
/// Empty when they would not fit 32 bits.
constexpr std::optional<VideoBufferDesc> describeDemosaiced(const VideoBufferDesc& mosaic, BufferType type,
                                                            uint32_t columnsPerGreen, uint32_t rowsPerGreen)
{
    const uint64_t width = uint64_t{mosaic.plane[kGreenPlane].width} * columnsPerGreen;
    const uint64_t height = uint64_t{mosaic.plane[kGreenPlane].height} * rowsPerGreen;
    if (width > UINT32_MAX || height > UINT32_MAX)
        return std::nullopt;
    return describeStripes(VideoFormat::RgbF32, type, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                           uint64_t{getGreenStripeRows(mosaic)} * rowsPerGreen);
}

/// The same for the output of "Debayer" and "CpuDebayer" in `mode`.
constexpr std::optional<VideoBufferDesc> describeDemosaiced(const VideoBufferDesc& mosaic, BufferType type,
                                                            DebayerMode mode)
{
    const bool doubled = mode == DebayerMode::DoubleResolution;
    return describeDemosaiced(mosaic, type, doubled ? 2 : 1, doubled || isSingleBayer(mosaic) ? 2 : 1);
}

} // namespace talvo_plexa
