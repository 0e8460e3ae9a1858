/*
 * Tabulates a tone curve for all 16-bit codes, together with its inverse, which also removes the
 * black level and normalises. The way in is a plain lookup by code; the way back scales a curve
 * value to a table position, clamps it and takes the nearest entry, without interpolating.
 * `toneScale_` ties the two halves together: the inverse table is filled with the same scale that
 * later indexes it, so the tables must be built before any lookup.
 */
#include "debayer/cpu/tone_tables.h"

#include "pipeline/lanes.h"

#include <cmath>

namespace talvo_plexa {
namespace {

constexpr uint32_t kEntries = 65536;
// Both scales keep the largest code inside the inverse table: ln(1 + 65535 / 256) is about 5.55,
// which lands near entry 45458, and the power curve ends near entry 37640.
constexpr float kLogScale = 8192.0f;
constexpr float kPowerScale = 256.0f;

/// The nearest entries, ties to even.
__m128i toEntries(__m128 scaled)
{
    // Clamping has to precede the conversion, since interpolated values can leave the curve's
    // range and would index outside the table.
    const __m128 last = SseLanes::splat(kEntries - 1);
    return _mm_cvtps_epi32(SseLanes::min(SseLanes::max(scaled, SseLanes::splat(0.0f)), last));
}

} // namespace

bool ToneTables::buildToneLuts(ToneCurve curve, uint32_t black, uint32_t white)
{
    if (!forwardTable_.allocate(kEntries) || !inverseTable_.allocate(kEntries))
        return false;

    const bool logarithmic = curve == ToneCurve::Logarithmic;
    toneScale_ = logarithmic ? kLogScale : kPowerScale;
    const double gamma = kToneGamma;
    const double offset = kToneLogOffset;
    // Subtracting in double lets a white below black give a negative range instead of wrapping
    // around.
    const double invRange = 1.0 / (static_cast<double>(white) - black);
    for (uint32_t i = 0; i < kEntries; ++i) {
        const double code = i;
        const double value = code / toneScale_;
        if (logarithmic) {
            forwardTable_[i] = static_cast<float>(std::log(code + offset) - std::log(offset));
            // Codes below black stay negative. With black 512 and white 5472, the entry for code
            // 256 holds about -0.052.
            inverseTable_[i] = static_cast<float>(((std::exp(value) - 1.0) * offset - black) * invRange);
        } else {
            forwardTable_[i] = static_cast<float>(std::pow(code, 1.0 / gamma));
            inverseTable_[i] = static_cast<float>(static_cast<float>(std::pow(value, gamma) - black) * invRange);
        }
    }
    return true;
}

void ToneTables::toneInverse(float* values, int count) const
{
    const float* table = inverseTable_.data();
    const float scale = toneScale_;
    int i = 0;
    for (; i + SseLanes::kWidth <= count; i += SseLanes::kWidth) {
        // Two entries leave the vector at a time: moves to the general registers are the scarce resource here.
        const __m128i entries = toEntries(SseLanes::load(values + i) * scale);
        const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(entries));
        const auto high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(entries, entries)));
        SseLanes::store(values + i, _mm_setr_ps(table[low & UINT32_MAX], table[low >> 32], table[high & UINT32_MAX],
                                                table[high >> 32]));
    }
    // The last one to three values go through the same rounding and clamping, so a result does not
    // depend on its position.
    for (; i < count; ++i)
        values[i] = table[_mm_cvtsi128_si32(toEntries(SseLanes::splat(values[i] * scale)))];
}

} // namespace talvo_plexa
