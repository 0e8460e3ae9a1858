/*
 * Turns reconstructed rows into 16-bit output in separate passes over a row, computed in 32-bit
 * lanes. A RAW row needs `storeLine16` alone. A row that goes through a curve first becomes codes,
 * by `storeCodes` or, when it is held as half a difference from green, by `addGreen`; `applyCurve`
 * then looks the codes up and applies the gain. `OutputKernels::select` hands out the passes as
 * one table, for SSE or scalar lanes.
 */
#include "decoder/wavelet/output_kernels.h"

#include "decoder/wavelet/integer_lanes.h"

namespace talvo_plexa {
namespace {

constexpr int kBias = 1 << 15;

/// A NaN, which only a NaN or an infinite gain can give, is stored as 0.
template <class L>
void storeWithGain(uint16_t* dst, typename L::Floats::Float value, const Gain& gain)
{
    using F = typename L::Floats;
    const auto black = F::splat(gain.black);
    const auto scaled = (value - black) * F::splat(gain.factor) + black;
    // Clamping comes before rounding because the conversion to integers needs a value in range.
    const auto clamped = F::min(F::max(scaled, F::splat(0)), F::splat(UINT16_MAX));
    L::storeBiased(dst, L::subtract(L::roundToEven(clamped), L::splat(kBias)));
}

template <class Lanes, class Sample>
void storeLine16(uint16_t* dst, const Sample* row, int width, Gain gain)
{
    if (gain.isUnity())
        return forEachColumn<Lanes>(0, width,
                                    [=]<class L>(L, std::ptrdiff_t x) { L::storeBiased(dst + x, L::load(row + x)); });
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        storeWithGain<L>(dst + x, L::toFloat(L::load(row + x)) + L::Floats::splat(kBias), gain);
    });
}

template <class Lanes, class Sample>
void storeCodes(int16_t* codes, const Sample* row, int width, int limit)
{
    forEachColumn<Lanes>(0, width,
                         [=]<class L>(L, std::ptrdiff_t x) { L::storeClamped(codes + x, L::load(row + x), limit); });
}

template <class Lanes, class Sample, bool kPairs>
void addGreen(int16_t* codes, const Sample* row, const int16_t* green, int width, int limit)
{
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        // With a half of -3 and a green pair of 10 and 13, the base is 23 >> 1 = 11 and the code
        // 11 - 6 = 5.
        const auto half = L::load(row + x);
        const auto base = kPairs ? L::shiftRight(L::loadPairSums(green + 2 * x), 1) : L::load(green + x);
        L::storeClamped(codes + x, L::add(L::add(half, half), base), limit);
    });
}

template <class Lanes>
void applyCurve(uint16_t* dst, const int16_t* codes, int width, const uint16_t* curve, Gain gain)
{
#pragma GCC unroll 4
    // Codes may be negative: `curve` points at the entry of code 0 and extends to both sides.
    for (int x = 0; x < width; ++x)
        dst[x] = curve[codes[x]];
    if (gain.isUnity())
        return;
    forEachColumn<Lanes>(
        0, width, [=]<class L>(L, std::ptrdiff_t x) { storeWithGain<L>(dst + x, L::Floats::load(dst + x), gain); });
}

template <class Lanes, class Sample>
constexpr OutputKernels<Sample> kKernels = {storeLine16<Lanes, Sample>, storeCodes<Lanes, Sample>,
                                            addGreen<Lanes, Sample, false>, addGreen<Lanes, Sample, true>,
                                            applyCurve<Lanes>};

} // namespace

template <class Sample>
const OutputKernels<Sample>& OutputKernels<Sample>::select()
{
    return useSseIntegers() ? kKernels<SseIntegers<int32_t>, Sample> : kKernels<ScalarIntegers<int32_t>, Sample>;
}

// The body of `select` is only here, so other files can link to just these two.
template struct OutputKernels<int16_t>;
template struct OutputKernels<int32_t>;

} // namespace talvo_plexa
