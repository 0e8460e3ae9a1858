// Pixel formats and the sizes of their planes. Every helper answers 0 for what it cannot describe.
#pragma once

#include "pipeline/arithmetic.h"

#include <array>
#include <cstdint>
#include <optional>

namespace talvo_plexa {

enum class VideoFormat : uint32_t {
    None = 0,           ///< The input of a chain's first module.
    Unknown = 1,        ///< A module's input until the chain is prepared.
    Bitstream = 2,      ///< One compressed frame; has no rows.
    DoubleBayerU16 = 3, ///< Mosaic: G is W x H, R and B are W x H/2.
    HfrBayerU16 = 4,    ///< The high-frame-rate mosaic.
    SingleBayerU16 = 5, ///< RGGB mosaic: R and B are W/2 x H/2; G, both greens of a row pair, is W x H/2.
    RgbF32 = 6,         ///< Planar.
    RgbF16 = 7,         ///< Planar.
    RgbU16 = 8,         ///< Planar.
    RgbU16Packed = 9,
    RgbaU16Packed = 10,
    Rgba8 = 11,
    Bgra8 = 12,
    RgbaF32 = 13, ///< Also the layout of an OpenCL image.
    BgraF32 = 14,
    Yuv444U16 = 15, ///< Planar.
    Yuv422U16 = 16, ///< Planar; U and V at half width.
    R210 = 17,      ///< 10-bit RGB in big-endian words; rows padded to 64 pixels.
    V210 = 18,      ///< 10-bit 4:2:2, six pixels in 16 bytes; rows padded to 48 pixels.
    Ayuv16 = 19,
    R10k = 20,                ///< 10-bit RGB in big-endian words.
    Argb16 = 21,              ///< Big-endian.
    Yuv422U16SemiPlanar = 23, ///< A Y plane, and interleaved U and V as both other planes.
};

enum class BufferType : uint32_t {
    Host = 0,
    ClBuffer = 1,
    ClImage = 2,
    MetalBuffer = 3,  ///< Never supported.
    MetalTexture = 4, ///< Never supported.
};

constexpr uint32_t kMaxPlanes = 3;

template <class T>
using PerPlane = std::array<T, kMaxPlanes>;

struct PlaneDesc {
    uint32_t size = 0;   ///< Bytes in one buffer: a stripe's capacity, or a whole plane.
    uint32_t width = 0;  ///< Pixels, as `getLineBytes` takes them.
    uint32_t height = 0; ///< Rows in a whole frame.

    bool operator==(const PlaneDesc&) const = default;
};

/// Describes a buffer or a module's output. Planes that the format lacks are all zero.
struct VideoBufferDesc {
    VideoFormat format = VideoFormat::None;
    BufferType bufferType = BufferType::Host;
    PerPlane<PlaneDesc> plane{};

    bool operator==(const VideoBufferDesc&) const = default;
};

struct MemorySize {
    uint64_t hostBytes = 0;
    uint64_t deviceBytes = 0;
};

/// The number by which messages name a format or a buffer type.
constexpr int toCode(VideoFormat format)
{
    return static_cast<int>(format);
}
constexpr int toCode(BufferType type)
{
    return static_cast<int>(type);
}

constexpr bool isOpenCL(BufferType type)
{
    return type == BufferType::ClBuffer || type == BufferType::ClImage;
}
constexpr bool isMetal(BufferType type)
{
    return type == BufferType::MetalBuffer || type == BufferType::MetalTexture;
}

/// A row is a sequence of units, each a fixed number of pixels in a fixed number of bytes.
struct FormatLayout {
    uint32_t planes = 0;
    uint32_t pixelsPerUnit = 0;
    uint32_t firstPlaneUnitBytes = 0;
    uint32_t otherPlaneUnitBytes = 0;
};

constexpr FormatLayout getFormatLayout(VideoFormat format)
{
    using enum VideoFormat;
    switch (format) {
    case Bitstream: return {1, 0, 0, 0};
    case DoubleBayerU16:
    case HfrBayerU16:
    case SingleBayerU16:
    case RgbF16:
    case RgbU16:
    case Yuv444U16:
    case Yuv422U16SemiPlanar: return {3, 1, 2, 2};
    case RgbF32: return {3, 1, 4, 4};
    case Yuv422U16: return {3, 2, 4, 2};
    case Rgba8:
    case Bgra8:
    case R10k: return {1, 1, 4, 0};
    case RgbU16Packed: return {1, 1, 6, 0};
    case RgbaU16Packed:
    case Ayuv16:
    case Argb16: return {1, 1, 8, 0};
    case RgbaF32:
    case BgraF32: return {1, 1, 16, 0};
    case R210: return {1, 64, 256, 0};
    case V210: return {1, 48, 128, 0};
    default: return {};
    }
}

constexpr uint32_t getPlaneCount(VideoFormat format)
{
    return getFormatLayout(format).planes;
}

constexpr uint32_t getFormatPixelsPerGroup(VideoFormat format)
{
    return getFormatLayout(format).pixelsPerUnit;
}

constexpr uint32_t getUnitBytes(VideoFormat format, uint32_t plane)
{
    const FormatLayout layout = getFormatLayout(format);
    return plane == 0 ? layout.firstPlaneUnitBytes : layout.otherPlaneUnitBytes;
}

/// Bytes of `rows` rows, in 64 bits, for sizes that are not yet known to fit 32; saturates.
constexpr uint64_t getPlaneBytes(VideoFormat format, uint32_t width, uint64_t rows, uint32_t plane)
{
    const uint32_t pixelsPerUnit = getFormatPixelsPerGroup(format);
    if (pixelsPerUnit == 0)
        return 0;
    const uint64_t lineBytes = uint64_t{ceilDiv(width, pixelsPerUnit)} * getUnitBytes(format, plane);
    uint64_t bytes = 0;
    return __builtin_mul_overflow(lineBytes, rows, &bytes) ? UINT64_MAX : bytes;
}

/// Bytes of a row, its width rounded up to whole units; 0 for a row beyond 32 bits.
constexpr uint32_t getLineBytes(VideoFormat format, uint32_t width, uint32_t plane)
{
    const uint64_t bytes = getPlaneBytes(format, width, 1, plane);
    return bytes <= UINT32_MAX ? static_cast<uint32_t>(bytes) : 0;
}

/// The whole rows that `bytes` of a plane hold.
constexpr uint32_t linesFromBytes(VideoFormat format, uint32_t bytes, uint32_t plane, uint32_t width)
{
    const uint32_t lineBytes = getLineBytes(format, width, plane);
    return plane < getPlaneCount(format) && lineBytes != 0 ? bytes / lineBytes : 0;
}

inline constexpr auto& linesFromBytesSimple = linesFromBytes;

/// The rows that one buffer of this descriptor has room for.
constexpr uint32_t getStripeRows(const VideoBufferDesc& desc, uint32_t plane = 0)
{
    return linesFromBytes(desc.format, desc.plane[plane].size, plane, desc.plane[plane].width);
}

/// Whether all three planes have the same width and height.
constexpr bool hasEqualPlanes(const VideoBufferDesc& desc)
{
    const auto likeFirst = [&](const PlaneDesc& plane) {
        return plane.width == desc.plane[0].width && plane.height == desc.plane[0].height;
    };
    return likeFirst(desc.plane[1]) && likeFirst(desc.plane[2]);
}

/// Describes stripes of `stripeRows` rows of a picture whose planes all have its width and height. Empty when a
/// stripe or a whole plane would not fit 32 bits, which a module answers with `ModuleStatus::InvalidParameter`.
constexpr std::optional<VideoBufferDesc> describeStripes(VideoFormat format, BufferType type, uint32_t width,
                                                         uint32_t height, uint64_t stripeRows)
{
    VideoBufferDesc desc{format, type};
    for (uint32_t p = 0; p < getPlaneCount(format); ++p) {
        const uint64_t size = getPlaneBytes(format, width, stripeRows, p);
        if (size > UINT32_MAX || getPlaneBytes(format, width, height, p) > UINT32_MAX)
            return std::nullopt;
        desc.plane[p] = {static_cast<uint32_t>(size), width, height};
    }
    return desc;
}

} // namespace talvo_plexa
