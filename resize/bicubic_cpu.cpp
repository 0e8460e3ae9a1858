#include "resize/bicubic_cpu.h"

#include <cstring>

namespace talvo_plexa {

bool BicubicCpu::create(VideoFormat inputFormat)
{
    const uint32_t threads = geometry_.param().threads, chunk = geometry_.param().linesPerChunk;
    if (inputFormat == VideoFormat::RgbU16)
        return pool_.create<cropInt16Lines>(this, threads, chunk) == 0;
    if (inputFormat == VideoFormat::RgbF32)
        return pool_.create<cropFloatLines>(this, threads, chunk) == 0;
    rowFilter_.emplace(geometry_);
    return pool_.create<&BicubicCpu::bicubicLines>(this, threads, chunk) == 0;
}

bool BicubicCpu::run(const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst)
{
    job_ = {.dst = dst.hostPlanes<std::byte>(),
            .srcLinesDone = srcLinesDone,
            .srcRows = src.getDataLines(0),
            .dstLinesDone = dst.getDataLineOffset(0)};
    for (uint32_t p = 0; p < getPlaneCount(src.getFormat()); ++p)
        job_.src[p] = src.hostData(p);
    return pool_.run(dst.getDataLines(0)) == 0;
}

void BicubicCpu::clear(IVideoBuffer& dst)
{
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        std::memset(dst.hostData(p), 0, dst.getDataSize(p));
}

template <class Sample>
Sample* BicubicCpu::prepareRow(uint32_t plane, uint32_t row) const
{
    const IntRect& area = geometry_.area();
    const size_t width = geometry_.param().dstWidth;
    Sample* line = reinterpret_cast<Sample*>(job_.dst[plane]) + row * width;
    std::fill_n(line, area.x, Sample{0});
    std::fill(line + area.x + area.width, line + width, Sample{0});
    return line + area.x;
}

void BicubicCpu::bicubicLines(uint32_t, uint32_t first, uint32_t count) const
{
    const BicubicParam& param = geometry_.param();
    const auto lastRow = static_cast<ptrdiff_t>(param.srcHeight) - 1;
    const ptrdiff_t margin = geometry_.marginRows();
    const ptrdiff_t rowFloats = ptrdiff_t{param.srcWidth} * kRgbaChannels;
    const auto* stripe = reinterpret_cast<const float*>(job_.src[0]);
    for (uint32_t row = first; row < first + count; ++row) {
        const float position = geometry_.rows().sourcePosition(job_.dstLinesDone + row);
        const CubicTaps taps = getKeysTaps(position, param.srcHeight, param.coef);

        // Beyond the frame its edge rows repeat. The second clamp only acts in frames so tall that a float cannot
        // tell their rows apart.
        CubicRows rows;
        for (int32_t tap = 0; tap < kCubicTaps; ++tap) {
            const ptrdiff_t frameRow = std::clamp<ptrdiff_t>(taps.centre - kTapsBefore + tap, 0, lastRow);
            const ptrdiff_t stripeRow =
                std::clamp<ptrdiff_t>(frameRow - job_.srcLinesDone, -margin, job_.srcRows + margin - 1);
            rows[tap] = stripe + stripeRow * rowFloats;
        }
        rowFilter_->run(rows, taps.weights,
                        {prepareRow<float>(0, row), prepareRow<float>(1, row), prepareRow<float>(2, row)});
    }
}

template <class Sample>
void BicubicCpu::cropLines(uint32_t, uint32_t first, uint32_t count) const
{
    const IntRect from = geometry_.croppedArea();
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const auto* src = reinterpret_cast<const Sample*>(job_.src[p]);
        for (uint32_t row = first; row < first + count; ++row) {
            const size_t srcRow = job_.dstLinesDone + row - geometry_.areaTop() + from.y - job_.srcLinesDone;
            std::copy_n(src + srcRow * geometry_.param().srcWidth + from.x, from.width, prepareRow<Sample>(p, row));
        }
    }
}

} // namespace talvo_plexa
