// The four exported functions that hand colour data to hosts.

#include "control/camera_matrix.h"
#include "control/color_opt_lut.h"
#include "decoder/identification.h"
#include "talvo_plexa.h"

#include <algorithm>

using namespace talvo_plexa;

int getTalvoPlexaColorOptLut3d(uint32_t guard, uint32_t processMode, BITSTREAM_TYPE type, ColorOptLut3dInfo* out)
{
    // Nothing is written to out before the last step, so a failed call leaves it untouched.
    if (guard != COLOR_DATA_GUARD || !out)
        return RESULT_INVALID_PARAMETER;
    const BitstreamFormat format(type);
    // An unsuitable family or mode has its own result code; a legacy camera for which
    // getColorOptTables() has no tables counts as an invalid parameter instead.
    if (!format.isLegacyFamily() || !ProcessMode(processMode).usesColorOptimization())
        return RESULT_NOT_IDENTIFIABLE;
    // The host receives pointers to the library's own constant tables, not copies, and must not
    // free them. They hold the codes as they are before createLut1d() and createLut3d() apply any
    // levels.
    const ColorOptTables* tables = getColorOptTables(format);
    if (!tables)
        return RESULT_INVALID_PARAMETER;
    *out = {kColorOptSize, tables->curve.data(), tables->cube.data()};
    return RESULT_OK;
}

int getTalvoPlexaColorOptLut3dEx(uint32_t guard, uint32_t processMode, BITSTREAM_GROUP group, ColorOptLut3dInfo* out)
{
    return getTalvoPlexaColorOptLut3d(guard, processMode, BitstreamFormat().setGroup(group), out);
}

int getTalvoPlexaGamutMatrix(uint32_t guard, uint32_t processMode, BITSTREAM_TYPE type, WHITE_BALANCE_MODE mode,
                             uint32_t baseKelvin, uint32_t targetKelvin, uint32_t wlKelvin, float wlWeight,
                             int32_t baseTint, int32_t targetTint, const void* frame, float out[9])
{
    const ProcessMode choice(processMode);
    const BitstreamFormat format(type);
    const WhiteBalanceSetting setting{mode, baseKelvin, targetKelvin, baseTint, targetTint, wlKelvin, wlWeight};
    const bool hasPresets = format.isFullSize4K() || format.is2K();
    // An interpolated matrix is not tied to a frame size here, but a preset needs full-size 4K or
    // 2K. A preset mode with another format therefore ends as an invalid parameter.
    const bool choosesMatrix = choice.usesInterpolatedMatrix() || (choice.usesPresetMatrix() && hasPresets);
    if (guard != COLOR_DATA_GUARD || !out || !choosesMatrix || !setting.hasValidWlWeight() ||
        !format.isWhiteBalanceModeAvailable(mode))
        return RESULT_INVALID_PARAMETER;

    const std::optional<Matrix3x3> gamut = getGamutMatrix(choice, format, setting);
    // The arguments have passed their checks by now, so an empty result is reported as an internal
    // error.
    if (!gamut)
        return RESULT_INTERNAL_ERROR;
    // Without a frame this stays the identity, and out receives the gamut matrix alone.
    Matrix3x3 header = kIdentityMatrix;
    if (frame)
        getHeaderMatrix(frame, header.data());
    std::ranges::copy(multiplyMatrix3x3(*gamut, header), out);
    return RESULT_OK;
}

int getTalvoPlexaGamutMatrixEx(uint32_t guard, uint32_t processMode, BITSTREAM_GROUP group, WHITE_BALANCE_MODE mode,
                               uint32_t baseKelvin, uint32_t targetKelvin, uint32_t wlKelvin, float wlWeight,
                               int32_t baseTint, int32_t targetTint, const void* frame, float out[9])
{
    return getTalvoPlexaGamutMatrix(guard, processMode, BitstreamFormat().setGroup(group), mode, baseKelvin,
                                    targetKelvin, wlKelvin, wlWeight, baseTint, targetTint, frame, out);
}
