// The bodies of the output kernels, over 16-bit lanes. Each file that includes them gets a private copy, made for its
// instruction set.
#pragma once

#include "decoder/wavelet/integer_lanes.h"
#include "decoder/wavelet/output.h"

namespace talvo_plexa {
namespace {

template <class Wide, class Sample>
typename Wide::Vector loadWide(const Sample* src)
{
    if constexpr (sizeof(Sample) == sizeof(int16_t))
        return Wide::widen(src);
    else
        return Wide::load(src);
}

template <class L, class Sample>
typename L::Vector loadSaturated(const Sample* src)
{
    if constexpr (sizeof(Sample) == sizeof(int16_t))
        return L::load(src);
    else
        return L::narrow([=](int lane) { return L::Wide::load(src + lane); });
}

/// Scales the floats that `valuesAt(lane)` gives. A NaN, which only a NaN or an infinite gain can give, becomes 0.
template <class L>
typename L::Vector applyGain(const Gain& gain, auto valuesAt)
{
    using F = typename L::Floats;
    return L::narrowUnsigned([=](int lane) {
        const auto black = F::splat(gain.black);
        // Black stays where it is and only the distance from it is scaled: with black 1000 and
        // factor 1.5, 3000 becomes 2000 * 1.5 + 1000 = 4000.
        const auto scaled = (valuesAt(lane) - black) * F::splat(gain.factor) + black;
        // The clamp must precede both the rounding, which needs a value in range, and
        // `narrowUnsigned`, which takes 0 to 65535.
        return L::Wide::roundToEven(F::min(F::max(scaled, F::splat(0)), F::splat(UINT16_MAX)));
    });
}

template <class Lanes>
void storeLine16(uint16_t* dst, const int32_t* row, int width, Gain gain)
{
    constexpr int kBias = 1 << 15;

    auto* const words = reinterpret_cast<int16_t*>(dst);
    const auto plain = [=]<class L>(L, std::ptrdiff_t x) {
        // The addition wraps and so maps -32768..32767 onto the bits of 0..65535: 0 gives 32768
        // and 32767 gives 65535. Saturating has to come first, or a row value of 40000 would wrap
        // round to 7232.
        L::store(words + x, L::add(loadSaturated<L>(row + x), L::splat(kBias)));
    };
    const auto withGain = [=]<class L>(L, std::ptrdiff_t x) {
        using Wide = typename L::Wide;
        // The gain sees the value before any saturation: 40000 is biased to 72768, and a factor of
        // 0.5 with black 0 gives 36384, where saturating first would give 32768.
        const auto biased = [=](int lane) {
            return Wide::toFloat(Wide::load(row + x + lane)) + L::Floats::splat(kBias);
        };
        L::store(words + x, applyGain<L>(gain, biased));
    };
    if (gain.isUnity())
        forEachColumn<Lanes>(0, width, plain);
    else
        forEachColumn<Lanes>(0, width, withGain);
}

/// The codes of green, which are kept for red and blue.
struct GreenCodes {
    // Writes `row.green` as a side effect, so green has to be output before the red and blue rows
    // that read these codes.
    template <class L, class Sample>
    static typename L::Vector at(const OutputRow<Sample>& row, std::ptrdiff_t x)
    {
        const auto codes = L::clamp(loadSaturated<L>(row.samples + x), -row.limit, row.limit - 1);
        L::store(row.green + x, codes);
        return codes;
    }
};

/// The codes of red or blue, with `kGreens` greens to a sample.
template <int kGreens>
struct DifferenceCodes {
    template <class L, class Sample>
    static typename L::Vector at(const OutputRow<Sample>& row, std::ptrdiff_t x)
    {
        using Wide = typename L::Wide;
        // Summed in 32 bits, since a doubled half may not fit 16: 20000 gives 40000. With greens
        // 10 and 13 and a half of 4, the green mean is 23 >> 1 = 11 and the code 19, if `limit`
        // allows.
        const auto sums = L::narrow([&](int lane) {
            const int16_t* greens = row.green + kGreens * (x + lane);
            const auto green = kGreens == 2 ? Wide::shiftRight(Wide::loadPairSums(greens), 1) : Wide::widen(greens);
            const auto half = loadWide<Wide>(row.samples + x + lane);
            return Wide::add(Wide::add(half, half), green);
        });
        return L::clamp(sums, -row.limit, row.limit - 1);
    }
};

template <class Lanes, class Sample, class Codes, bool kGain>
void outputRow(const OutputRow<Sample>& given)
{
    const OutputRow<Sample> row = given; // A copy that no store can change stays in registers.
    auto* const dst = reinterpret_cast<int16_t*>(row.dst);

    forEachColumn<Lanes>(0, row.width, [=]<class L>(L, std::ptrdiff_t x) {
        using Wide = typename L::Wide;
        // The codes go through memory because `lookUp` reads each index from there.
        int16_t codes[L::kWidth];
        L::store(codes, Codes::template at<L>(row, x));

        // Widened entries stay positive, so 40000 reaches the gain as 40000; in a 16-bit lane only
        // its bits are kept.
        const auto linear = [&](int lane) { return Wide::toFloat(Wide::lookUp(row.curve, codes + lane)); };
        const auto values = kGain ? applyGain<L>(row.gain, linear) : L::lookUp(row.curve, codes);
        // An aligned `dst` stays aligned, as x starts at 0 and grows by whole vectors; the single
        // lanes at the end store plainly.
        if (row.streaming)
            L::stream(dst + x, values);
        else
            L::store(dst + x, values);
    });
}

template <class Lanes, class Sample>
struct ZeltOutput {
    static constexpr auto outputLine = outputRow<Lanes, Sample, GreenCodes, false>;
    static constexpr auto outputLineGain = outputRow<Lanes, Sample, GreenCodes, true>;
    static constexpr auto outputDiffLine = outputRow<Lanes, Sample, DifferenceCodes<2>, false>;
    static constexpr auto outputDiffLineGain = outputRow<Lanes, Sample, DifferenceCodes<2>, true>;
    static constexpr auto outputDiffLineAligned = outputRow<Lanes, Sample, DifferenceCodes<1>, false>;
    static constexpr auto outputDiffLineAlignedGain = outputRow<Lanes, Sample, DifferenceCodes<1>, true>;

    static constexpr ZeltOutputKernels<Sample> kernels(InstructionSet set)
    {
        // The three pairs have one type, so the compiler cannot catch a wrong order.
        return {set,
                {outputLine, outputLineGain},
                {outputDiffLine, outputDiffLineGain},
                {outputDiffLineAligned, outputDiffLineAlignedGain}};
    }
};

} // namespace
} // namespace talvo_plexa
