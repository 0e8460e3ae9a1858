// The 16 bytes that every frame starts with.
#pragma once

#include "decoder/decoder_param.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace talvo_plexa {

/// Bytes of a frame. They come from outside: check the size before taking a part of them.
using ByteView = std::span<const uint8_t>;

/// Codestreams give their lengths in these units.
constexpr size_t kUnitBytes = 16;

/// Green, red and blue, in the order in which they are coded.
constexpr uint32_t kColourCount = 3;
constexpr uint32_t kGreen = 0, kRed = 1, kBlue = 2;

template <class T>
using PerColour = std::array<T, kColourCount>;

constexpr uint32_t kWaveletLevels = 3;

constexpr uint32_t kRawVersion = 0, kZeltVersion1 = 1, kZeltVersion2 = 2;

constexpr uint32_t readBigEndian(ByteView bytes, size_t offset, size_t count)
{
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[offset + i];
    return value;
}

/// How a colour is split into sub-images, the planes that are coded on their own.
enum class Sampling : uint32_t { Whole = 0, Stacked = 1, SideBySide = 2, TwoByTwo = 3 };

constexpr int subImagesAcross(Sampling sampling)
{
    return sampling == Sampling::SideBySide || sampling == Sampling::TwoByTwo ? 2 : 1;
}
constexpr int subImagesDown(Sampling sampling)
{
    return sampling == Sampling::Stacked || sampling == Sampling::TwoByTwo ? 2 : 1;
}
constexpr int subImageCount(Sampling sampling)
{
    return subImagesAcross(sampling) * subImagesDown(sampling);
}

/// Sub-images in a frame of the KA9's double-Bayer mosaic, and in one of any other.
constexpr int kDoubleBayerSubImages = 8, kSingleBayerSubImages = 4;

struct PictureHeader {
    static constexpr size_t kBytes = 16;

    std::array<uint8_t, 4> tag{}; ///< Names the camera family.
    uint32_t version = 0;
    uint32_t width = 0;
    uint32_t height = 0; ///< Of a single-Bayer frame: half the mosaic's.
    uint32_t depth = 0;
    uint32_t reservedBits = 0;
    uint32_t componentCount = 0;
    uint32_t levelCount = 0;
    std::array<Sampling, 5> sampling{};

    /// `frame` has at least `kBytes` bytes.
    static constexpr PictureHeader read(ByteView frame)
    {
        const uint32_t format = readBigEndian(frame, 12, 2);
        const uint32_t components = readBigEndian(frame, 14, 2);
        PictureHeader header{.tag = {frame[0], frame[1], frame[2], frame[3]},
                             .version = readBigEndian(frame, 4, 1) >> 4,
                             .width = readBigEndian(frame, 8, 2),
                             .height = readBigEndian(frame, 10, 2),
                             .depth = format >> 4 & 63,
                             .reservedBits = format & 15,
                             .componentCount = components >> 13,
                             .levelCount = components >> 10 & 3};
        for (size_t k = 0; k < header.sampling.size(); ++k)
            header.sampling[k] = static_cast<Sampling>(components >> (8 - 2 * k) & 3);
        return header;
    }

    /// The sub-images of a frame of three colours.
    constexpr int sampleCount() const
    {
        return subImageCount(sampling[kGreen]) + subImageCount(sampling[kRed]) + subImageCount(sampling[kBlue]);
    }
};

} // namespace talvo_plexa
