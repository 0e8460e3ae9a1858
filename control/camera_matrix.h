// The choice of the matrix from a camera's RGB to the Nativa gamut.
#pragma once

#include "control/bitstream_format.h"
#include "control/camera_data.h"
#include "control/process_mode.h"
#include "control/white_balance.h"

#include <optional>
#include <span>

namespace talvo_plexa {

/// Linear in mired.
constexpr Matrix3x3 interpolateMatrix(const MatrixEntry& lo, const MatrixEntry& hi, int32_t kelvin)
{
    const float fraction = miredFraction(kelvin, lo.kelvin, hi.kelvin);
    Matrix3x3 matrix{};
    for (size_t i = 0; i < matrix.size(); ++i)
        matrix[i] = lo.m[i] + (hi.m[i] - lo.m[i]) * fraction;
    return matrix;
}

/// The matrix of an ascending list at `kelvin`: a point itself, an interpolation, or the nearer end.
constexpr Matrix3x3 matrixAt(std::span<const MatrixEntry> points, int32_t kelvin)
{
    if (kelvin <= points.front().kelvin)
        return points.front().m;
    for (size_t i = 1; i < points.size(); ++i)
        if (kelvin < points[i].kelvin)
            return interpolateMatrix(points[i - 1], points[i], kelvin);
    return points.back().m;
}

const NativaMatrixListBase& getNativaMatrixList(const BitstreamFormat& format);

/// The tungsten or the daylight preset; nothing for a family without presets.
std::optional<Matrix3x3> getNativaPresetMatrix(const BitstreamFormat& format, const WhiteBalanceSetting& setting);

/// The matrix for the target temperature, blended with the WL matrix where the family has one.
Matrix3x3 getNativaMatrix(const BitstreamFormat& format, const WhiteBalanceSetting& setting);

/// Nothing for a family without WL matrices.
std::optional<Matrix3x3> interpolateWLMatrix(const BitstreamFormat& format, int32_t kelvin);

/// The matrix that `mode` chooses; nothing if it chooses none that the family has.
std::optional<Matrix3x3> getGamutMatrix(ProcessMode mode, const BitstreamFormat& format,
                                        const WhiteBalanceSetting& setting);

} // namespace talvo_plexa
