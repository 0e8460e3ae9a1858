/*
 * Holds whole test frames in host memory and measures how far two of them part. Constructors
 * settle the description first and then call allocate(), which sizes the planes from it and fills
 * them with kUnwritten, so sample data can go in only afterwards. The numeric comparisons share
 * largestOver(), which refuses pictures of different shapes and then feeds pairs of samples to a
 * measure that its caller supplies.
 */
#include "tests/support/picture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace talvo_plexa::test {
namespace {

VideoBufferDesc shapeOf(VideoFormat format, uint32_t width, uint32_t height)
{
    VideoBufferDesc shape = describeStripes(format, BufferType::Host, width, height, height).value();
    // The sizes stay unset here, as the constructor works them out. An 8x4 image gives planes of
    // 4x2, 8x2 and 4x2, which together hold its 32 samples.
    if (format == VideoFormat::SingleBayerU16)
        shape.plane = {{{0, width / 2, height / 2}, {0, width, height / 2}, {0, width / 2, height / 2}}};
    if (format == VideoFormat::DoubleBayerU16)
        shape.plane[0].height = shape.plane[2].height = height / 2;
    return shape;
}

} // namespace

Picture::Picture(VideoFormat format, uint32_t width, uint32_t height) : Picture(shapeOf(format, width, height)) {}

Picture::Picture(const VideoBufferDesc& shape) : desc_{shape.format}
{
    for (uint32_t p = 0; p < planeCount(); ++p) {
        // The width must be in place first, since lineBytes() reads it from desc_. The size is
        // worked out anew, so a shape that describes a stripe still gives whole planes.
        desc_.plane[p] = shape.plane[p];
        desc_.plane[p].size = lineBytes(p) * height(p);
    }
    allocate();
}

Picture::Picture(std::span<const uint8_t> bitstream) : desc_{VideoFormat::Bitstream}
{
    desc_.plane[0].size = static_cast<uint32_t>(bitstream.size());
    allocate();
    // Must follow allocate(), whose erase() would overwrite the data.
    std::ranges::copy(bitstream, planes_[0].data());
}

Picture::Picture(const Picture& other) : desc_(other.desc_)
{
    allocate();
    for (uint32_t p = 0; p < planeCount(); ++p)
        std::ranges::copy(other.bytes(p), planes_[p].data());
}

// Taking `other` by value finishes the copy, and any bad_alloc it throws, before this picture
// changes. Self-assignment works for the same reason.
Picture& Picture::operator=(Picture other)
{
    desc_ = other.desc_;
    planes_ = std::move(other.planes_);
    return *this;
}

void Picture::allocate()
{
    for (uint32_t p = 0; p < planeCount(); ++p) {
        if (!planes_[p].allocate(desc_.plane[p].size))
            throw std::bad_alloc();
    }
    erase();
}

void Picture::erase()
{
    for (uint32_t p = 0; p < planeCount(); ++p)
        std::memset(planes_[p].data(), kUnwritten, planes_[p].size());
}

double Picture::noise(uint32_t a, uint32_t b, uint32_t c)
{
    // `b` and `c` fill separate halves of the word, so two positions with one `a` never start
    // alike. The products wrap modulo 2^64, and the + 1 in each round keeps the triple 0, 0, 0
    // from staying at 0: it yields about 0.747.
    uint64_t bits = (a * 0x9E3779B97F4A7C15ull) ^ (uint64_t{b} << 32 | c);
    for (int round = 0; round < 2; ++round)
        bits = (bits ^ bits >> 31) * 0xBF58476D1CE4E5B9ull + 1;
    // Keeps the top 24 bits, so the largest result is 1 - 2^-24.
    return static_cast<double>(bits >> 40) * 0x1p-24;
}

UserBuffers Picture::userBuffers() const
{
    UserBuffers buffers;
    for (uint32_t p = 0; p < planeCount(); ++p) {
        // The pointers are writable even for an input frame. They point into this picture, which
        // must outlive their use and not be assigned to meanwhile.
        buffers.plane[p] = const_cast<uint8_t*>(planes_[p].data());
        buffers.planeSize[p] = desc_.plane[p].size;
    }
    return buffers;
}

bool Picture::operator==(const Picture& other) const
{
    // Equal descriptions mean equal plane sizes, so memcmp stays inside both. As bytes are
    // compared, 0.0 differs from -0.0.
    bool same = desc_ == other.desc_;
    for (uint32_t p = 0; same && p < planeCount(); ++p)
        same = std::memcmp(bytes(p).data(), other.bytes(p).data(), bytes(p).size()) == 0;
    return same;
}

std::ostream& operator<<(std::ostream& out, const Picture& picture)
{
    out << "format " << toCode(picture.format());
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        const std::string_view bytes(reinterpret_cast<const char*>(picture.bytes(p).data()), picture.bytes(p).size());
        out << ", " << picture.width(p) << 'x' << picture.height(p) << " #"
            << std::hash<std::string_view>{}(bytes) % 100000;
    }
    return out;
}

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();

/// The largest of `measure(u, v)` over the samples of two pictures of one shape, or infinity where their shapes differ.
template <class Sample, class Measure>
double largestOver(const Picture& a, const Picture& b, Measure measure)
{
    if (a.desc() != b.desc())
        return kInfinite;
    double largest = 0;
    for (uint32_t p = 0; p < a.planeCount(); ++p) {
        const uint32_t samples = a.lineBytes(p) / sizeof(Sample);
        for (uint32_t y = 0; y < a.height(p); ++y) {
            const Sample* rowA = a.row<Sample>(p, y);
            const Sample* rowB = b.row<Sample>(p, y);
            for (uint32_t x = 0; x < samples; ++x)
                largest = std::max(largest, measure(static_cast<double>(rowA[x]), static_cast<double>(rowB[x])));
        }
    }
    return largest;
}

} // namespace

template <class Sample>
double maxDifference(const Picture& a, const Picture& b)
{
    return largestOver<Sample>(a, b, [](double u, double v) {
        // Two equal infinities give NaN here, which std::max in largestOver() passes over, so they
        // count as no difference.
        return std::isnan(u) != std::isnan(v) ? kInfinite : std::isnan(u) ? 0 : std::fabs(u - v);
    });
}

template double maxDifference<uint8_t>(const Picture&, const Picture&);
template double maxDifference<uint16_t>(const Picture&, const Picture&);
template double maxDifference<float>(const Picture&, const Picture&);

double maxDifferenceInUlps(const Picture& picture, const Picture& expected)
{
    using enum VideoFormat;
    const VideoFormat format = picture.format();
    if (format != RgbF32 && format != RgbaF32 && format != BgraF32)
        return kInfinite;
    return largestOver<float>(picture, expected, [](double u, double v) {
        if (std::isnan(u) || std::isnan(v) || std::isinf(u) || std::isinf(v))
            return (std::isnan(u) && std::isnan(v)) || u == v ? 0 : kInfinite;
        // For v = 1 the unit is 2^-23, so u = 1 + 2^-22 is 2 units away. For v = 0 FLT_MIN takes
        // over, which avoids dividing by 0 and makes the unit 2^-149.
        return std::fabs(u - v) / std::ldexp(std::max<double>(std::fabs(v), FLT_MIN), -23);
    });
}

double halfToDouble(uint16_t half)
{
    const int exponent = half >> 10 & 31, mantissa = half & 1023;
    // Exponent 0 has no implied leading 1, so 0x0001 is 2^-24. Otherwise 1024 stands for it, and
    // 25 is the bias of 15 plus ten mantissa bits: 0x3C00 gives 1024 * 2^(15 - 25) = 1.
    const double magnitude = exponent == 31  ? (mantissa ? NAN : INFINITY)
                             : exponent == 0 ? std::ldexp(mantissa, -24)
                                             : std::ldexp(1024 + mantissa, exponent - 25);
    return half >> 15 ? -magnitude : magnitude;
}

uint32_t crc32(std::span<const uint8_t> bytes)
{
    static const auto kTable = [] {
        std::array<uint32_t, 256> table;
        for (uint32_t i = 0; i < table.size(); ++i) {
            table[i] = i;
            for (int bit = 0; bit < 8; ++bit)
                table[i] = table[i] >> 1 ^ (table[i] & 1 ? 0xEDB88320 : 0);
        }
        return table;
    }();
    // The register starts as all ones and is inverted at the end, so an empty span gives 0.
    uint32_t crc = UINT32_MAX;
    for (const uint8_t byte : bytes)
        crc = crc >> 8 ^ kTable[(crc ^ byte) & 255];
    return ~crc;
}

std::vector<uint8_t> readTestData(const char* name)
{
    const std::string path = std::string(TALVO_PLEXA_TEST_DATA "/") + name;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> contents(static_cast<size_t>(file.tellg()));
    file.seekg(0).read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    return contents;
}

} // namespace talvo_plexa::test
