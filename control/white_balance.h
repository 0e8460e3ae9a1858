// From a colour temperature and a tint to the gains that balance a camera's red and blue against its green.
#pragma once

#include "control/bitstream_format.h"

#include <cstdint>

namespace talvo_plexa {

// The model's range; temperatures and tints beyond it are clamped.
inline constexpr int32_t kMinKelvin = 2000;
inline constexpr int32_t kMaxKelvin = 15000;
inline constexpr int32_t kMaxTint = 3000;

struct WhiteBalanceSetting {
    uint32_t mode = WB_MODE_PRESET;
    /// What the frames were balanced for. Chooses the preset matrix.
    uint32_t baseKelvin = 0;
    /// What to develop for. Chooses the interpolated matrix.
    uint32_t targetKelvin = 0;
    int32_t baseTint = 0;
    int32_t targetTint = 0;
    uint32_t wlKelvin = 0;
    /// The share of the Nativa matrix in its blend with the WL matrix.
    float wlWeight = 0.0f;

    /// False for NaN too.
    bool hasValidWlWeight() const { return wlWeight >= 0.0f && wlWeight <= 1.0f; }
    bool operator==(const WhiteBalanceSetting&) const = default;
};

struct WhiteBalanceGain {
    float red = 1.0f;
    float blue = 1.0f;
};

/// How far `kelvin` lies from `from` towards `to`, in mired, the scale on which colour changes evenly.
constexpr float miredFraction(int32_t kelvin, int32_t from, int32_t to)
{
    const auto mired = [](int32_t k) { return 1e6f / static_cast<float>(k); };
    return (mired(kelvin) - mired(from)) / (mired(to) - mired(from));
}

/// 1.0 and 1.0 at 3200 K without tint.
WhiteBalanceGain getWhiteBalanceGain(const BitstreamFormat& format, int32_t kelvin, int32_t tint);

/// The gains that take samples balanced for the setting's base to its target.
WhiteBalanceGain getWhiteBalanceGainRatio(const BitstreamFormat& format, const WhiteBalanceSetting& setting);

const char* getWhiteBalanceModeName(uint32_t mode);

} // namespace talvo_plexa
