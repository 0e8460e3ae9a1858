#pragma once

#include "pipeline/aligned_buffer.h"
#include "pipeline/buffer_manager.h"
#include "tests/support/printers.h"

#include <ostream>
#include <span>
#include <vector>

namespace talvo_plexa::test {

/// A whole frame in host memory. Each plane is an allocation of exactly its size, so that AddressSanitizer sees any
/// access outside it, and starts out full of `kUnwritten`.
class Picture {
public:
    static constexpr uint8_t kUnwritten = 0xCD;

    Picture() = default;
    /// `width` and `height` are the image's; the planes of the two plain mosaics get their smaller sizes.
    Picture(VideoFormat format, uint32_t width, uint32_t height);
    /// With the format, widths and heights of `shape`.
    explicit Picture(const VideoBufferDesc& shape);
    /// A compressed frame.
    explicit Picture(std::span<const uint8_t> bitstream);

    Picture(const Picture& other);
    Picture(Picture&&) = default;
    Picture& operator=(Picture other);

    /// Sizes are those of the whole planes.
    const VideoBufferDesc& desc() const { return desc_; }
    VideoFormat format() const { return desc_.format; }
    uint32_t planeCount() const { return getPlaneCount(format()); }
    uint32_t width(uint32_t plane = 0) const { return desc_.plane[plane].width; }
    uint32_t height(uint32_t plane = 0) const { return desc_.plane[plane].height; }
    uint32_t lineBytes(uint32_t plane = 0) const { return getLineBytes(format(), width(plane), plane); }

    std::span<uint8_t> bytes(uint32_t plane) { return planes_[plane].span(); }
    std::span<const uint8_t> bytes(uint32_t plane) const { return planes_[plane].span(); }

    template <class Sample>
    Sample* row(uint32_t plane, uint32_t y)
    {
        return reinterpret_cast<Sample*>(planes_[plane].data() + size_t{y} * lineBytes(plane));
    }
    template <class Sample>
    const Sample* row(uint32_t plane, uint32_t y) const
    {
        return const_cast<Picture*>(this)->row<Sample>(plane, y);
    }

    /// Makes every byte `kUnwritten` again.
    void erase();

    /// Sets every sample of every row, padding included, to `value(plane, index in the row, y)`.
    template <class Sample, class Function>
    Picture& fill(Function value)
    {
        for (uint32_t p = 0; p < planeCount(); ++p) {
            const uint32_t samples = lineBytes(p) / sizeof(Sample);
            for (uint32_t y = 0; y < height(p); ++y) {
                Sample* line = row<Sample>(p, y);
                for (uint32_t x = 0; x < samples; ++x)
                    line[x] = static_cast<Sample>(value(p, x, y));
            }
        }
        return *this;
    }

    /// Fills the samples with repeatable noise in [low, high).
    template <class Sample>
    Picture& fillWithNoise(double low, double high, uint32_t seed = 0)
    {
        return fill<Sample>(
            [&](uint32_t p, uint32_t x, uint32_t y) { return low + (high - low) * noise(p + 3 * seed, x, y); });
    }

    /// A repeatable value in [0, 1) for each triple.
    static double noise(uint32_t a, uint32_t b, uint32_t c);

    UserBuffers userBuffers() const;

    /// The same shape and the same bytes.
    bool operator==(const Picture& other) const;

private:
    void allocate();

    VideoBufferDesc desc_;
    PerPlane<AlignedBuffer<uint8_t>> planes_;
};

/// Shape and checksums, for test failures.
std::ostream& operator<<(std::ostream& out, const Picture& picture);

/// The largest difference between two pictures of one shape, at every sample; infinite when the shapes differ or only
/// one sample of a pair is NaN. For `uint8_t`, `uint16_t` and `float`.
template <class Sample>
double maxDifference(const Picture& a, const Picture& b);

/// The largest difference between two float pictures of one shape, in units of the last place of `expected`'s
/// samples: 2^-23 of their magnitude, and no less than that of the smallest normal float. Infinite where the shapes
/// differ, only one of a pair is NaN, or an infinity meets anything but itself.
double maxDifferenceInUlps(const Picture& picture, const Picture& expected);

/// By how much a device's quotient may part from the host's: a device may divide 2.5 units in the last place off the
/// exact quotient, and the host rounds to within half of one.
constexpr double kDivisionUlps = 3;

/// The value of a half float, which the host has no type for: infinities and NaN included, and magnitudes below the
/// smallest normal one.
double halfToDouble(uint16_t half);

/// The checksum of zlib, in which tests/data/expected.tsv is written.
uint32_t crc32(std::span<const uint8_t> bytes);

/// The contents of a file in tests/data. Throws when it cannot be read.
std::vector<uint8_t> readTestData(const char* name);

} // namespace talvo_plexa::test
