/*
 * Chooses the matrix that takes a camera's RGB to the Nativa gamut, from the format's family, the
 * process mode and the white balance. getGamutMatrix() is the entry that picks between a fixed
 * preset, an interpolated matrix and the identity. The interpolated one is looked up by
 * temperature and, for MZ and TM4, blended with a second matrix that is first adapted to the
 * target's gains.
 */
#include "control/camera_matrix.h"

#include "control/one_of.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

constexpr int32_t kTungstenKelvin = 3200;
constexpr int32_t kDaylightKelvin = 5500;
constexpr uint32_t kLeastDaylightKelvin = 5000;

/// A camera that balanced itself has recorded no temperature.
bool assumesDaylight(const WhiteBalanceSetting& setting)
{
    return isOneOf(setting.mode, WB_MODE_AUTO, WB_MODE_HOLD, WB_MODE_ONEPUSH);
}

Matrix3x3 matrixWithinModel(std::span<const MatrixEntry> points, int32_t kelvin)
{
    // matrixAt() reads the first and last points, so the list must not be empty.
    return matrixAt(points, std::clamp(kelvin, kMinKelvin, kMaxKelvin));
}

} // namespace

const NativaMatrixListBase& getNativaMatrixList(const BitstreamFormat& format)
{
    switch (format.getFamily()) {
    case CameraFamily::KB7:
    case CameraFamily::GRELL: return NativaMatrixList_kb7;
    case CameraFamily::KC3: return NativaMatrixList_kc3;
    case CameraFamily::KD2: return NativaMatrixList_kd2;
    case CameraFamily::MZ: return NativaMatrixList_HZ;
    case CameraFamily::TM4: return NativaMatrixList_TM4;
    case CameraFamily::PLW: return NativaMatrixList_PLW;
    case CameraFamily::YT41: return NativaMatrixList_BNQ;
    // KA9 itself arrives here, as does an unknown family, so the caller gets a list in either
    // case.
    default: return NativaMatrixList_ka9;
    }
}

std::optional<Matrix3x3> getNativaPresetMatrix(const BitstreamFormat& format, const WhiteBalanceSetting& setting)
{
    // The switch is at 5000 K, not midway: 4300 K still takes the 3200 K preset.
    const bool daylight = assumesDaylight(setting) || setting.baseKelvin >= kLeastDaylightKelvin;
    for (const MatrixEntry& preset : getNativaMatrixList(format).presets)
        if (preset.kelvin == (daylight ? kDaylightKelvin : kTungstenKelvin))
            return preset.m;
    return std::nullopt;
}

std::optional<Matrix3x3> interpolateWLMatrix(const BitstreamFormat& format, int32_t kelvin)
{
    if (!format.hasWLMatrix())
        return std::nullopt;
    return matrixWithinModel((format.isMZ() ? WLMatrixList_MZ : WLMatrixList_TM4).points, kelvin);
}

Matrix3x3 getNativaMatrix(const BitstreamFormat& format, const WhiteBalanceSetting& setting)
{
    const auto targetKelvin = static_cast<int32_t>(setting.targetKelvin);
    const auto wlKelvin = static_cast<int32_t>(setting.wlKelvin);
    Matrix3x3 matrix = matrixWithinModel(getNativaMatrixList(format).points,
                                         assumesDaylight(setting) ? kDaylightKelvin : targetKelvin);
    const auto wl = interpolateWLMatrix(format, wlKelvin);
    if (!wl)
        return matrix;

    // The WL matrix expects samples balanced for its own temperature, not for the target.
    const WhiteBalanceGain own = getWhiteBalanceGain(format, wlKelvin, 0);
    const WhiteBalanceGain target = getWhiteBalanceGain(format, targetKelvin, setting.targetTint);
    // Own gain over target gain replaces one balance with the other. If red needs 1.5 at the WL
    // temperature but was given 2.0, its factor is 0.75.
    const Matrix3x3 adapted = withInputGains(*wl, own.red / target.red, 1.0f, own.blue / target.blue);
    // The weight belongs to the ordinary matrix, not the WL one: 0.25 takes a quarter of it and
    // three quarters of the adapted WL matrix.
    for (size_t i = 0; i < matrix.size(); ++i)
        matrix[i] = (1.0f - setting.wlWeight) * adapted[i] + setting.wlWeight * matrix[i];
    return matrix;
}

std::optional<Matrix3x3> getGamutMatrix(ProcessMode mode, const BitstreamFormat& format,
                                        const WhiteBalanceSetting& setting)
{
    // A family without presets yields nothing here; the interpolated matrix is not tried instead.
    if (mode.usesPresetMatrix())
        return getNativaPresetMatrix(format, setting);
    if (mode.usesInterpolatedMatrix())
        return getNativaMatrix(format, setting);
    if (mode.usesIdentityMatrix())
        return kIdentityMatrix;
    return std::nullopt;
}

} // namespace talvo_plexa
