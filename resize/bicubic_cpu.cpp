#include "resize/bicubic_cpu.h"

#include "pipeline/lanes.h"

#include <cmath>

namespace talvo_plexa {
namespace {

/// An RGBA pixel is one vector.
constexpr size_t kChannels = SseLanes::kWidth;

struct CubicTaps {
    int32_t centre = 0; ///< The sample that the position falls in.
    std::array<float, kCubicTaps> weights{};
};

CubicTaps keysTaps(float position, uint32_t size, float a)
{
    const auto inner = [a](float t) { return ((a + 2) * t - (a + 3)) * t * t + 1; };
    const auto outer = [a](float t) { return (((t - 5) * t + 8) * t - 4) * a; };

    // Clamped so that a rectangle which leaves its frame cannot take the taps with it.
    const int32_t centre = std::clamp(saturateToInt(position), 0, static_cast<int32_t>(size) - 1);
    const float f = std::fmin(position - static_cast<float>(centre), 1.0f);
    return {centre, {outer(f + 1), inner(f), inner(1 - f), outer(2 - f)}};
}

/// The weighted sum of four pixels that lie `stride` floats apart.
TALVO_PLEXA_INLINE __m128 sampleBicubicRgba(const float* pixel, size_t stride, __m128 weights)
{
    const auto tap = [&]<int Index>() {
        const __m128i weight = _mm_shuffle_epi32(_mm_castps_si128(weights), _MM_SHUFFLE(Index, Index, Index, Index));
        return SseLanes::load(pixel + Index * stride) * _mm_castsi128_ps(weight);
    };
    return tap.operator()<0>() + tap.operator()<1>() + tap.operator()<2>() + tap.operator()<3>();
}

/// Samples a blended row at `count` columns, and parts the pixels into planes.
void sampleColumns(const float* blended, const uint32_t* firstTaps, const float* weights, size_t count, float* red,
                   float* green, float* blue)
{
    const auto sample = [=](size_t x) {
        return sampleBicubicRgba(blended + firstTaps[x], kChannels, SseLanes::load(weights + x * kCubicTaps));
    };
    size_t x = 0;
    for (; x + SseLanes::kWidth <= count; x += SseLanes::kWidth) {
        __m128 a = sample(x), b = sample(x + 1), c = sample(x + 2), d = sample(x + 3);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        SseLanes::store(red + x, a);
        SseLanes::store(green + x, b);
        SseLanes::store(blue + x, c);
    }
    for (; x < count; ++x) {
        const __m128 pixel = sample(x);
        red[x] = pixel[0];
        green[x] = pixel[1];
        blue[x] = pixel[2];
    }
}

} // namespace

bool BicubicCpu::create()
{
    const BicubicParam& param = geometry_.param();
    if (geometry_.isCrop())
        return pool_.create<&BicubicCpu::cropLines>(this, param.threads, param.linesPerChunk) == 0;

    const size_t pixels = size_t{kTapsBefore} + param.srcWidth + kTapsAfter;
    blendedRowSize_ = roundUp(pixels * kChannels, kCacheLineBytes / sizeof(float));
    return prepareColumns() && blendedRows_.allocate(blendedRowSize_ * param.threads) &&
           pool_.create<&BicubicCpu::bicubicLines>(this, param.threads, param.linesPerChunk) == 0;
}

bool BicubicCpu::prepareColumns()
{
    const BicubicParam& param = geometry_.param();
    const auto left = static_cast<uint32_t>(geometry_.area().x);
    const auto width = static_cast<uint32_t>(geometry_.area().width);
    if (!columnWeights_.allocate(uint64_t{width} * kCubicTaps) || !firstTaps_.allocate(width))
        return false;

    firstColumn_ = param.srcWidth;
    endColumn_ = 0;
    for (uint32_t x = 0; x < width; ++x) {
        const CubicTaps taps = keysTaps(geometry_.columns().sourcePosition(left + x), param.srcWidth, param.coef);
        std::ranges::copy(taps.weights, &columnWeights_[size_t{x} * kCubicTaps]);
        firstTaps_[x] = static_cast<uint32_t>(taps.centre * kChannels);
        firstColumn_ = std::min<uint32_t>(firstColumn_, std::max(taps.centre - kTapsBefore, 0));
        endColumn_ = std::clamp<uint32_t>(taps.centre + kTapsAfter + 1, endColumn_, param.srcWidth);
    }
    return true;
}

bool BicubicCpu::run(const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst)
{
    job_ = {.dst = dst.hostPlanes<std::byte>(),
            .srcLinesDone = srcLinesDone,
            .srcRows = src.getDataLines(0),
            .dstLinesDone = dst.getDataLineOffset(0),
            .sampleBytes = getUnitBytes(dst.getFormat(), 0)};
    for (uint32_t p = 0; p < getPlaneCount(src.getFormat()); ++p)
        job_.src[p] = src.hostData(p);
    return pool_.run(dst.getDataLines(0)) == 0;
}

void BicubicCpu::clear(IVideoBuffer& dst)
{
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        std::memset(dst.hostData(p), 0, dst.getDataSize(p));
}

std::byte* BicubicCpu::prepareRow(uint32_t plane, uint32_t row) const
{
    const IntRect& area = geometry_.area();
    const size_t lineBytes = geometry_.param().dstWidth * job_.sampleBytes;
    const size_t start = area.x * job_.sampleBytes;
    const size_t end = start + area.width * job_.sampleBytes;
    std::byte* line = job_.dst[plane] + row * lineBytes;
    std::memset(line, 0, start);
    std::memset(line + end, 0, lineBytes - end);
    return line + start;
}

void BicubicCpu::blendRows(uint32_t dstRow, float* blended) const
{
    const BicubicParam& param = geometry_.param();
    const CubicTaps taps = keysTaps(geometry_.rows().sourcePosition(dstRow), param.srcHeight, param.coef);
    const __m128 weights = SseLanes::load(taps.weights.data());
    const size_t stride = param.srcWidth * kChannels;

    // The clamp only acts in frames so tall that a float cannot tell their rows apart.
    const ptrdiff_t margin = geometry_.marginRows();
    const ptrdiff_t topRow = std::clamp(ptrdiff_t{taps.centre} - kTapsBefore - job_.srcLinesDone, -margin,
                                        job_.srcRows + margin - kCubicTaps);
    const float* top = reinterpret_cast<const float*>(job_.src[0]) + topRow * static_cast<ptrdiff_t>(stride);

    float* pixels = blended + kTapsBefore * kChannels;
    for (size_t i = firstColumn_ * kChannels, end = endColumn_ * kChannels; i < end; i += kChannels)
        SseLanes::store(pixels + i, sampleBicubicRgba(top + i, stride, weights));

    SseLanes::store(blended, SseLanes::load(pixels));
    for (size_t tap = 0; tap < kTapsAfter; ++tap)
        SseLanes::store(pixels + stride + tap * kChannels, SseLanes::load(pixels + stride - kChannels));
}

void BicubicCpu::bicubicLines(uint32_t threadIndex, uint32_t first, uint32_t count)
{
    float* blended = &blendedRows_[threadIndex * blendedRowSize_];
    for (uint32_t row = first; row < first + count; ++row) {
        const auto plane = [&](uint32_t p) { return reinterpret_cast<float*>(prepareRow(p, row)); };
        blendRows(job_.dstLinesDone + row, blended);
        sampleColumns(blended, firstTaps_.data(), columnWeights_.data(), firstTaps_.size(), plane(0), plane(1),
                      plane(2));
    }
}

void BicubicCpu::cropLines(uint32_t, uint32_t first, uint32_t count) const
{
    const IntRect from = geometry_.croppedArea();
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        for (uint32_t row = first; row < first + count; ++row) {
            const size_t srcRow = job_.dstLinesDone + row - geometry_.areaTop() + from.y - job_.srcLinesDone;
            const size_t start = srcRow * geometry_.param().srcWidth + from.x;
            std::memcpy(prepareRow(p, row), job_.src[p] + start * job_.sampleBytes, from.width * job_.sampleBytes);
        }
    }
}

} // namespace talvo_plexa
