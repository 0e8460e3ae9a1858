/*
 * Rescales or crops source stripes into raster stripes on a thread pool. `create` binds one line
 * function to the pool; `run` then describes the stripe in `job_`, and the workers read it while
 * each fills its own range of rows. Rows above the current stripe are found through `heldRows_`,
 * so `holdRows` must follow `run` for a stripe and come before the next one. Just addresses are
 * held, so the source memory must stay in place meanwhile.
 */
#include "resize/bicubic_cpu.h"

#include "pipeline/arithmetic.h"

#include <cstring>

namespace talvo_plexa {
namespace {

/// The four rows under the taps, as the row filter takes them.
template <class Rows>
Rows toRows(const std::array<PerPlane<const std::byte*>, kCubicTaps>& rows, Levels levels)
{
    Rows taken{};
    for (int32_t tap = 0; tap < kCubicTaps; ++tap) {
        // Packed pixels lie in plane 0 alone and are floats already, so the levels are left out.
        if constexpr (std::is_same_v<Rows, CubicRows>) {
            taken[tap] = reinterpret_cast<const float*>(rows[tap][0]);
        } else {
            using Sample = std::remove_cvref_t<decltype(*taken.rows[0][0])>;
            for (uint32_t p = 0; p < kMaxPlanes; ++p)
                taken.rows[tap][p] = reinterpret_cast<const Sample*>(rows[tap][p]);
            taken.levels = levels;
        }
    }
    return taken;
}

} // namespace

bool BicubicCpu::create(VideoFormat inputFormat)
{
    const BicubicParam& param = geometry_.param();
    const uint32_t threads = param.threads, chunk = param.linesPerChunk;
    const bool is16Bit = inputFormat == VideoFormat::RgbU16;
    instructionSet_ = InstructionSet::Sse2;
    // `cropLines` works out its own addresses, so a crop leaves `rowFilter_` empty and `rowBytes_`
    // at zero.
    if (geometry_.isCrop()) {
        return is16Bit ? pool_.create<cropInt16Lines>(this, threads, chunk) == 0
                       : pool_.create<cropFloatLines>(this, threads, chunk) == 0;
    }

    rowFilter_.emplace(geometry_);
    levels_ = Levels::between(param.black, param.white);
    if (inputFormat == VideoFormat::RgbaF32) {
        // A row of 1920 RGBA pixels takes 1920 * 4 * 4 = 30720 bytes. The other planes keep a
        // stride of 0, having no address.
        rowBytes_[0] = size_t{param.srcWidth} * kRgbaChannels * sizeof(float);
        return pool_.create<&BicubicCpu::rescaleLines<InstructionSet::Sse2, CubicRows>>(this, threads, chunk) == 0;
    }
    return is16Bit ? createPlanar<uint16_t>() : createPlanar<float>();
}

template <class Sample>
bool BicubicCpu::createPlanar()
{
    const BicubicParam& param = geometry_.param();
    rowBytes_.fill(size_t{param.srcWidth} * sizeof(Sample));
    using Rows = PlanarCubicRows<Sample>;
    // This test guards the AVX code, which would fault on a processor without it. `>=` lets
    // processors with later sets take it too.
    const bool avx = bestInstructionSet() >= InstructionSet::Avx;
    instructionSet_ = avx ? InstructionSet::Avx : InstructionSet::Sse2;
    return (avx ? pool_.create<&BicubicCpu::rescaleLines<InstructionSet::Avx, Rows>>(this, param.threads,
                                                                                     param.linesPerChunk)
                : pool_.create<&BicubicCpu::rescaleLines<InstructionSet::Sse2, Rows>>(this, param.threads,
                                                                                      param.linesPerChunk)) == 0;
}

BicubicCpu::SourceStripe BicubicCpu::stripeOf(const IVideoBuffer& src, uint32_t srcLinesDone)
{
    SourceStripe stripe{.srcLinesDone = srcLinesDone, .rows = src.getDataLines(0)};
    // Planes that the format lacks stay null, which `rowAt` relies on to skip them.
    for (uint32_t p = 0; p < getPlaneCount(src.getFormat()); ++p)
        stripe.first[p] = src.hostData(p);
    return stripe;
}

bool BicubicCpu::run(const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst)
{
    if (geometry_.isCrop() && dst.getDataLines(0) != 0) {
        const IntRect from = geometry_.croppedArea();
        // Row of `src` that lands on the first row of `dst`. With the area's top at 10, the crop's
        // at 100, `dst` starting at 12 and `src` at 96, it is 12 - 10 + 100 - 96 = 6. The sum is
        // unsigned, so a step below zero wraps and comes right again at the end.
        const uint32_t firstRow = dst.getDataLineOffset(0) - geometry_.areaTop() + from.y - srcLinesDone;
        if (dst.showWindow(src, firstRow, from.x))
            return true;
    }
    // The workers take their addresses from `job_`, so it must be complete before the pool starts.
    job_ = {.src = stripeOf(src, srcLinesDone),
            .dst = dst.hostPlanes<std::byte>(),
            .dstLinesDone = dst.getDataLineOffset(0)};
    return pool_.run(dst.getDataLines(0)) == 0;
}

uint32_t BicubicCpu::heldStripes(uint32_t stripeRows)
{
    // With four held rows, stripes of 1 row need 4 stripes, of 3 rows 2, and of 16 rows 1. An
    // empty stripe counts as one row, to avoid dividing by zero.
    return ceilDiv(BicubicGeometry::kHeldRows, std::max(stripeRows, 1u));
}

void BicubicCpu::holdRows(const IVideoBuffer& src, uint32_t srcLinesDone)
{
    const SourceStripe stripe = stripeOf(src, srcLinesDone);
    const uint32_t end = srcLinesDone + stripe.rows;
    std::array<RowAddress, BicubicGeometry::kHeldRows> held{};
    for (uint32_t i = 0; i < held.size(); ++i) {
        // Slot `i` gets frame row `end + i - 4`. A stripe of 2 rows from row 8 has `end` 10, so
        // the slots become rows 6 to 9: the first two come from the old `heldRows_`, the others
        // from the stripe. With `end` 2 the first two slots stay null, as no such rows exist.
        if (const uint32_t row = end + i; row >= held.size())
            held[i] = rowAt(stripe, row - static_cast<uint32_t>(held.size()));
    }
    heldRows_ = held;
}

BicubicCpu::RowAddress BicubicCpu::rowAt(const SourceStripe& stripe, uint32_t frameRow) const
{
    // The rows due in a stripe never reach further. The clamps only keep a fault within the buffers.
    constexpr uint32_t kHeld = BicubicGeometry::kHeldRows;
    if (frameRow < stripe.srcLinesDone) {
        // The row just above the stripe is in slot 3, the one four rows above in slot 0.
        const uint32_t held = kHeld - std::min(stripe.srcLinesDone - frameRow, kHeld);
        return heldRows_[held];
    }
    const size_t row = std::min(frameRow - stripe.srcLinesDone, std::max(stripe.rows, 1u) - 1);
    RowAddress address{};
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        if (stripe.first[p])
            address[p] = stripe.first[p] + row * rowBytes_[p];
    }
    return address;
}

void BicubicCpu::clear(IVideoBuffer& dst)
{
    // All bits zero means 0 for 16-bit codes and for floats alike, so the format does not matter.
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        std::memset(dst.hostData(p), 0, dst.getDataSize(p));
}

template <class Sample>
Sample* BicubicCpu::prepareRow(uint32_t plane, uint32_t row) const
{
    const IntRect& area = geometry_.area();
    const size_t width = geometry_.param().dstWidth;
    // Rows lie `dstWidth` samples apart, without padding. For a width of 1920 and an area of 1440
    // columns from 240, columns 0 to 239 and 1680 to 1919 are cleared; the caller must fill those
    // between.
    Sample* line = reinterpret_cast<Sample*>(job_.dst[plane]) + row * width;
    std::fill_n(line, area.x, Sample{0});
    std::fill(line + area.x + area.width, line + width, Sample{0});
    return line + area.x;
}

template <InstructionSet Set, class Rows>
void BicubicCpu::rescaleLines(uint32_t, uint32_t first, uint32_t count) const
{
    const BicubicParam& param = geometry_.param();
    const auto lastRow = static_cast<int32_t>(param.srcHeight) - 1;
    for (uint32_t row = first; row < first + count; ++row) {
        // The pool counts rows from the top of the stripe, the mapping from the top of the raster.
        const float position = geometry_.rows().sourcePosition(job_.dstLinesDone + row);
        const CubicTaps taps = getKeysTaps(position, param.srcHeight, param.coef);

        // Beyond the frame its edge rows repeat.
        std::array<RowAddress, kCubicTaps> rows;
        // A centre of 0 gives rows 0, 0, 1 and 2.
        for (int32_t tap = 0; tap < kCubicTaps; ++tap)
            rows[tap] = rowAt(job_.src, std::clamp(taps.centre - kTapsBefore + tap, 0, lastRow));
        rowFilter_->run<Set>(toRows<Rows>(rows, levels_), taps.weights,
                             {prepareRow<float>(0, row), prepareRow<float>(1, row), prepareRow<float>(2, row)});
    }
}

template <class Sample>
void BicubicCpu::cropLines(uint32_t, uint32_t first, uint32_t count) const
{
    const IntRect from = geometry_.croppedArea();
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const auto* src = reinterpret_cast<const Sample*>(job_.src.first[p]);
        for (uint32_t row = first; row < first + count; ++row) {
            // The same sum as in `run`, for each row. `from` is as wide as the area, so the copy
            // fills exactly what `prepareRow` left.
            const size_t srcRow = job_.dstLinesDone + row - geometry_.areaTop() + from.y - job_.src.srcLinesDone;
            std::copy_n(src + srcRow * geometry_.param().srcWidth + from.x, from.width, prepareRow<Sample>(p, row));
        }
    }
}

} // namespace talvo_plexa
