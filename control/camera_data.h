// The shape of the cameras' characterisation data. The values are all in camera_data.cpp.
#pragma once

#include "control/matrix3x3.h"

#include <array>
#include <cstdint>
#include <span>

namespace talvo_plexa {

struct MatrixEntry {
    int32_t kelvin;
    Matrix3x3 m;
};

/// Matrices from a camera's RGB to the Nativa gamut. Both lists ascend in kelvin; only `presets` may be empty.
struct NativaMatrixListBase {
    std::span<const MatrixEntry> presets;
    std::span<const MatrixEntry> points;
};

/// Ascending in kelvin, and not empty.
struct WLMatrixListBase {
    std::span<const MatrixEntry> points;
};

extern const NativaMatrixListBase NativaMatrixList_ka9;
extern const NativaMatrixListBase NativaMatrixList_kb7;
extern const NativaMatrixListBase NativaMatrixList_kc3;
extern const NativaMatrixListBase NativaMatrixList_kd2;
extern const NativaMatrixListBase NativaMatrixList_HZ;
extern const NativaMatrixListBase NativaMatrixList_TM4;
extern const NativaMatrixListBase NativaMatrixList_PLW;
extern const NativaMatrixListBase NativaMatrixList_BNQ;
extern const WLMatrixListBase WLMatrixList_MZ;
extern const WLMatrixListBase WLMatrixList_TM4;

inline constexpr uint32_t kColorOptSize = 20;

/// The camera codes at which the cube's grid lines lie: strictly rising, from 0 to 65535.
using ColorOptCurve = std::array<uint16_t, kColorOptSize>;
/// R, G, B for each grid point, blue varying fastest.
using ColorOptCube = std::array<uint16_t, 3 * kColorOptSize * kColorOptSize * kColorOptSize>;

struct ColorOptTables {
    const ColorOptCurve& curve;
    const ColorOptCube& cube;
};

extern const ColorOptTables kKa9ColorOpt;
extern const ColorOptTables kKb7ColorOpt;
extern const ColorOptTables kKc3ColorOpt;

} // namespace talvo_plexa
