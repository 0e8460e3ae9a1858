// Camera characterisation data.
//
// Only the values under "Measured" come from the cameras. Everything under "Stand-ins" is derived from them, to give
// plausible pictures until measurements exist: colour is NOT calibrated. To calibrate a family, write its tables out
// here and name them in the lists at the end. No other file needs to change.

#include "control/camera_data.h"

#include "control/camera_matrix.h"

namespace talvo_plexa {
namespace {

// Measured -------------------------------------------------------------------------------------------------------

constexpr MatrixEntry kKa9Presets[] = {
    {3200, {0.660999f, 0.319296f, 0.019705f, 0.023354f, 0.869118f, 0.107529f, 0.000216f, 0.000076f, 0.999707f}},
    {5500, {0.687196f, 0.296318f, 0.016486f, 0.035948f, 0.905290f, 0.058762f, 0.000685f, 0.000061f, 0.999254f}},
};

constexpr MatrixEntry kKa9Measured[] = {
    {3200, {0.852909f, 0.108209f, 0.038882f, 0.045111f, 0.854440f, 0.100449f, 0.050283f, -0.081923f, 1.031641f}},
};

constexpr MatrixEntry kMzMeasured[] = {
    {2000, {0.679288f, 0.323834f, -0.003122f, -0.004237f, 0.824682f, 0.179555f, 0.003604f, -0.176779f, 1.173175f}},
    {20000, {0.729453f, 0.230944f, 0.039603f, 0.020977f, 0.962738f, 0.016285f, 0.028090f, -0.069085f, 1.040994f}},
};

constexpr MatrixEntry kMzWLMeasured[] = {
    {3200, {0.633535f, 0.424511f, -0.065305f, 0.051218f, 0.899537f, 0.043675f, -0.003843f, -0.205152f, 1.294780f}},
};

constexpr ColorOptCurve kCurve = {0,    512,   523,   601,   813,   1226,  1906,  2920,  4336,  6220,
                                  8640, 11661, 15352, 19778, 25007, 31106, 38141, 46180, 55289, 65535};

struct CubeEntry {
    std::array<uint32_t, 3> gridPoint;
    std::array<uint16_t, 3> rgb;
};

constexpr CubeEntry kKa9CubeMeasured[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{0, 0, 1}, {0, 0, 512}},
    {{0, 1, 0}, {0, 512, 0}},
    {{1, 0, 0}, {512, 512, 512}},
    {{10, 10, 10}, {8639, 8639, 8639}},
    {{19, 0, 0}, {65535, 512, 512}},
    {{19, 19, 19}, {65535, 65535, 65535}},
};

// Stand-ins ------------------------------------------------------------------------------------------------------

constexpr std::array kLegacyKelvins = {3200, 4300, 5500};
constexpr std::array kKelvins = {2000, 2500, 3200, 3500, 4000, 4300, 5000, 5500, 6500, 7000, 9300, 14000, 20000};

/// A whole list: interpolated between its measured matrices, and repeating the nearest one beyond them.
template <size_t Count>
constexpr std::array<MatrixEntry, Count> standInList(const std::array<int32_t, Count>& kelvins,
                                                     std::span<const MatrixEntry> measured)
{
    std::array<MatrixEntry, Count> list{};
    for (size_t i = 0; i < Count; ++i)
        list[i] = {kelvins[i], matrixAt(measured, kelvins[i])};
    return list;
}

/// A cube that changes nothing but at its measured entries: every other entry is its own grid coordinates.
constexpr ColorOptCube standInCube(std::span<const CubeEntry> measured)
{
    ColorOptCube cube{};
    uint16_t* next = cube.data();
    for (const uint16_t red : kCurve)
        for (const uint16_t green : kCurve)
            for (const uint16_t blue : kCurve) {
                *next++ = red;
                *next++ = green;
                *next++ = blue;
            }
    for (const auto& [point, rgb] : measured)
        for (size_t channel = 0; channel < 3; ++channel)
            cube[3 * ((point[0] * kColorOptSize + point[1]) * kColorOptSize + point[2]) + channel] = rgb[channel];
    return cube;
}

constexpr auto kKa9Points = standInList(kLegacyKelvins, kKa9Measured);
constexpr auto kMzPoints = standInList(kKelvins, kMzMeasured);
constexpr auto kMzWLPoints = standInList(kKelvins, kMzWLMeasured);
constexpr ColorOptCube kKa9Cube = standInCube(kKa9CubeMeasured);
constexpr ColorOptCube kKc3Cube = standInCube({});

} // namespace

// The lists ------------------------------------------------------------------------------------------------------

constinit const NativaMatrixListBase NativaMatrixList_ka9{kKa9Presets, kKa9Points};
constinit const NativaMatrixListBase NativaMatrixList_HZ{{}, kMzPoints};
constinit const WLMatrixListBase WLMatrixList_MZ{kMzWLPoints};

// Stand-ins: these families have no measured matrix, and borrow those of their nearest relative. Once KC3 has its own
// interpolation points, KD2 shares them.
constinit const NativaMatrixListBase NativaMatrixList_kb7{kKa9Presets, kKa9Points};
constinit const NativaMatrixListBase NativaMatrixList_kc3{kKa9Presets, kKa9Points};
constinit const NativaMatrixListBase NativaMatrixList_kd2{kKa9Presets, kKa9Points};
constinit const NativaMatrixListBase NativaMatrixList_TM4{{}, kMzPoints};
constinit const NativaMatrixListBase NativaMatrixList_PLW{{}, kMzPoints};
constinit const NativaMatrixListBase NativaMatrixList_BNQ{{}, kMzPoints};
constinit const WLMatrixListBase WLMatrixList_TM4{kMzWLPoints};

// That all three share the curve, and KB7 the cube of KA9, is no stand-in.
constinit const ColorOptTables kKa9ColorOpt{kCurve, kKa9Cube};
constinit const ColorOptTables kKb7ColorOpt{kCurve, kKa9Cube};
constinit const ColorOptTables kKc3ColorOpt{kCurve, kKc3Cube};

} // namespace talvo_plexa
