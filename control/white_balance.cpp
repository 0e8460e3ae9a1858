/*
 * Turns a white balance setting into red and blue gains relative to green. The base and the target
 * each pass through the same steps: interpolation in a table of sensor responses, a shift for
 * tint, a correction for the camera family, and inversion into a gain. The target's gains divided
 * by the base's are the result. Nothing is kept between calls.
 */
#include "control/white_balance.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

/// The response of a reference sensor to one illuminant.
struct KelvinPoint {
    int32_t kelvin;
    // In units of 1 / kGainOne.
    float red;
    float blue;
    // What red loses at full positive tint, or gains at full negative tint; each sign has its own
    // column.
    float tintNeg;
    float tintPos;
    /// In units of 1 / kTintScaleOne.
    float blueTintScale;
};

constexpr float kGainOne = 1 << 20;
constexpr float kTintScaleOne = 256;

// Rows must fall in kelvin, and the last must not lie above kMinKelvin, or the search in
// kelvinTintToGain would run past the end. The 3200 row is the neutral point, with both responses
// at 1.
constexpr KelvinPoint kKelvinTable[] = {
    {15000, 447543, 3070404, 507250, 375595, 243}, {13000, 460399, 2949809, 498870, 370449, 248},
    {11000, 479464, 2785959, 487503, 362780, 253}, {10000, 492827, 2680712, 480000, 357097, 252},
    {9000, 510234, 2554209, 471204, 350624, 253},  {8000, 533720, 2400325, 460979, 343328, 255},
    {7500, 548650, 2311300, 454511, 338077, 252},  {7000, 566910, 2210813, 447573, 332689, 250},
    {6500, 588852, 2100647, 439861, 326583, 247},  {6000, 616463, 1976501, 431047, 319507, 242},
    {5500, 651098, 1839873, 419997, 310248, 232},  {4800, 718292, 1622474, 404905, 298246, 223},
    {4300, 789298, 1482534, 389992, 286079, 212},  {4000, 842278, 1361814, 375322, 274218, 195},
    {3600, 931365, 1196932, 353947, 257792, 174},  {3200, 1048576, 1048576, 351277, 255515, 171},
    {2900, 1157311, 911980, 357227, 260033, 178},  {2600, 1305561, 769180, 345830, 251951, 167},
    {2300, 1517380, 622244, 337925, 246724, 158},  {2000, 1839383, 474954, 381538, 276693, 173},
};

/// How much less than the reference sensor's a family's response departs from 1.
struct GainCorrection {
    float redAboveOne;
    float redUpToOne;
    float blueBelowOne;
    float blueFromOne;
};

// The factors divide the departure from 1, so the two sides of 1 can differ without a jump where
// they meet.
GainCorrection getGainCorrection(const BitstreamFormat& format)
{
    switch (format.getFamily()) {
    case CameraFamily::YT41: return {1.169556f, 1.133789f, 1.506775f, 1.164673f};
    case CameraFamily::PLW: return {1.028381f, 1.108032f, 1.280762f, 1.361023f};
    case CameraFamily::TM4: return {1.103271f, 1.132385f, 1.256104f, 1.438721f};
    case CameraFamily::KB7:
    case CameraFamily::GRELL: return {0.9847353f, 1.113746f, 1.018318f, 1.009077f};
    case CameraFamily::KC3:
    case CameraFamily::KD2: return {1.197698f, 1.228948f, 1.318534f, 1.551451f};
    case CameraFamily::KA9: return {1.003149f, 1.131931f, 1.035619f, 1.045038f};
    default: return {1.0f, 1.024414f, 1.0f, 1.005615f};
    }
}

/// The reference sensor's red and blue response; the arguments must be in the model's range.
WhiteBalanceGain kelvinTintToGain(int32_t kelvin, int32_t tint)
{
    // Starting at the second row guarantees a row above. For 5000 the search stops at 4800, with
    // 5500 as the upper row.
    const KelvinPoint* lower = kKelvinTable + 1;
    while (kelvin < lower->kelvin)
        ++lower;
    const KelvinPoint* upper = lower - 1;
    const float fraction = miredFraction(kelvin, lower->kelvin, upper->kelvin);
    const auto at = [&](float KelvinPoint::*column) {
        return lower->*column + (upper->*column - lower->*column) * fraction;
    };

    const float tintSlope = at(tint < 0 ? &KelvinPoint::tintNeg : &KelvinPoint::tintPos);
    // Positive tint lowers both responses and so raises both gains. With the 3200 row's values,
    // full positive tint takes about 0.244 from red and, scaled by 256 / 171, about 0.365 from
    // blue.
    const float tintTerm = -(static_cast<float>(tint) / kMaxTint) * tintSlope / kGainOne;
    return {at(&KelvinPoint::red) / kGainOne + tintTerm,
            at(&KelvinPoint::blue) / kGainOne + tintTerm * kTintScaleOne / at(&KelvinPoint::blueTintScale)};
}

} // namespace

WhiteBalanceGain getWhiteBalanceGain(const BitstreamFormat& format, int32_t kelvin, int32_t tint)
{
    // Clamping comes first because the table search has no end check of its own.
    const auto [red, blue] =
        kelvinTintToGain(std::clamp(kelvin, kMinKelvin, kMaxKelvin), std::clamp(tint, -kMaxTint, kMaxTint));
    const GainCorrection correction = getGainCorrection(format);
    // A response of 1 gives a gain of 1 for every family. For YT41, a red response of 1.2 shrinks
    // to about 1.171, a gain of about 0.854.
    const auto gain = [](float response, float factor) { return 1.0f / ((response - 1.0f) / factor + 1.0f); };
    return {gain(red, red > 1.0f ? correction.redAboveOne : correction.redUpToOne),
            gain(blue, blue < 1.0f ? correction.blueBelowOne : correction.blueFromOne)};
}

WhiteBalanceGain getWhiteBalanceGainRatio(const BitstreamFormat& format, const WhiteBalanceSetting& setting)
{
    // Both ends use the same family correction, so an unchanged setting cancels out to exactly 1.
    const auto base = getWhiteBalanceGain(format, static_cast<int32_t>(setting.baseKelvin), setting.baseTint);
    const auto target = getWhiteBalanceGain(format, static_cast<int32_t>(setting.targetKelvin), setting.targetTint);
    return {target.red / base.red, target.blue / base.blue};
}

const char* getWhiteBalanceModeName(uint32_t mode)
{
    switch (mode) {
    case WB_MODE_PRESET: return "WB_MODE_PRESET";
    case WB_MODE_AUTO: return "WB_MODE_AUTO";
    case WB_MODE_HOLD: return "WB_MODE_HOLD";
    case WB_MODE_ONEPUSH: return "WB_MODE_ONEPUSH";
    case WB_MODE_UNDEFINED: return "WB_MODE_UNDEFINED";
    default: return "Internal error";
    }
}

} // namespace talvo_plexa
