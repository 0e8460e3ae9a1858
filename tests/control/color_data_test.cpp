// White balance, camera matrices and the colour optimisation, inside the library and through its exports.

#include "control/camera_matrix.h"
#include "control/color_opt_lut.h"

#include <gmock/gmock.h>

#include <cmath>

namespace talvo_plexa {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

const BitstreamFormat kKa9(KA9RAW_BITSTREAM), kMz(MZ_ZELT_BITSTREAM_4K_16_9);

// Stored row by row. Each row of this matrix and the next adds up to 1 within rounding, so equal
// red, green and blue stay equal. The rows of kMzWLAt3200 do not.
constexpr Matrix3x3 kKa9Tungsten{0.660999f, 0.319296f, 0.019705f, 0.023354f, 0.869118f,
                                 0.107529f, 0.000216f, 0.000076f, 0.999707f};
constexpr Matrix3x3 kMzAt2000{0.679288f, 0.323834f, -0.003122f, -0.004237f, 0.824682f,
                              0.179555f, 0.003604f, -0.176779f, 1.173175f};
constexpr Matrix3x3 kMzWLAt3200{0.633535f, 0.424511f,  -0.065305f, 0.051218f, 0.899537f,
                                0.043675f, -0.003843f, -0.205152f, 1.294780f};

// The response is fixed point with 1 at 2^20. Its distance from 1 is divided by the correction,
// and the gain is the reciprocal of the result. A response of 447543 is about 0.4268; with
// 1.131931 that becomes 0.4936 and a gain of about 2.026. A response of exactly 2^20 gives 1
// whatever the correction.
double gainOf(double fixedPointResponse, double correction)
{
    return 1 / ((fixedPointResponse / (1 << 20) - 1) / correction + 1);
}

TEST(WhiteBalance, GainsFollowTheTable)
{
    // 5000 K lies between the points at 4800 K and 5500 K.
    const auto at5000 = [](double at4800, double at5500) {
        // Interpolates over 1/T, not T. For 5000 K the weight of the upper point is about 0.314,
        // where plain kelvin would give 200/700, about 0.286.
        return at4800 + (at5500 - at4800) * (1 / 5000.0 - 1 / 4800.0) / (1 / 5500.0 - 1 / 4800.0);
    };
    // 20000 K repeats the row for 15000 K because the table is held at its end. In the tint rows
    // the temperature is 3200 K, where the response is 2^20, so only the tint moves it: up for a
    // negative tint and down for a positive one. Blue moves 256/171 times as far as red in both.
    const struct {
        uint32_t type;
        int32_t kelvin, tint;
        double red, blue;
    } cases[] = {
        {769, 3200, 0, 1, 1},
        {0, 15000, 0, gainOf(447543, 1.131931), gainOf(3070404, 1.045038)},
        {0, 20000, 0, gainOf(447543, 1.131931), gainOf(3070404, 1.045038)},
        {257, 1000, 0, gainOf(1839383, 1.103271), gainOf(474954, 1.256104)},
        {48, 5000, 0, gainOf(at5000(718292, 651098), 1.228948), gainOf(at5000(1622474, 1839873), 1.551451)},
        {513, 3200, 4000, gainOf(1048576 - 255515, 1.108032), gainOf(1048576 - 255515 * 256.0 / 171, 1.280762)},
        {61440, 3200, -1500, gainOf(1048576 + 351277 / 2.0, 0.9847353),
         gainOf(1048576 + 351277 * 128.0 / 171, 1.009077)},
    };
    for (const auto& c : cases) {
        const WhiteBalanceGain gain = getWhiteBalanceGain(BitstreamFormat(c.type), c.kelvin, c.tint);
        EXPECT_NEAR(gain.red, c.red, 2e-6) << c.type << " at " << c.kelvin;
        EXPECT_NEAR(gain.blue, c.blue, 2e-6) << c.type << " at " << c.kelvin;
    }

    // The gains of the second temperature are divided by those of the first. At 3200 K they are 1,
    // which leaves the reciprocal of the 15000 K gains.
    const WhiteBalanceGain ratio = getWhiteBalanceGainRatio(kKa9, {WB_MODE_PRESET, 15000, 3200});
    EXPECT_NEAR(ratio.red, 1 / gainOf(447543, 1.131931), 2e-6);
    EXPECT_NEAR(ratio.blue, 1 / gainOf(3070404, 1.045038), 2e-6);
}

TEST(CameraMatrix, ProcessModeAndWhiteBalanceChooseIt)
{
    // The switch between the two matrices lies at exactly 5000 K, and outside the preset mode the
    // 3200 K is ignored. The 9000 in the third field has no say in mode 0, whereas mode 17 below
    // is given its 2000 there.
    const auto preset = [](uint32_t mode, uint32_t kelvin) { return getGamutMatrix(0, kKa9, {mode, kelvin, 9000}); };
    EXPECT_EQ(preset(WB_MODE_PRESET, 4999), kKa9Tungsten);
    EXPECT_EQ(preset(WB_MODE_PRESET, 5000).value()[0], 0.687196f);
    EXPECT_EQ(preset(WB_MODE_AUTO, 3200).value()[0], 0.687196f);
    EXPECT_EQ(getGamutMatrix(17, kKa9, {WB_MODE_PRESET, 9000, 2000}).value()[0], 0.852909f);
    EXPECT_EQ(getGamutMatrix(0x1FE, kKa9, {}), kIdentityMatrix);
    // An empty result means that there is no matrix for this combination, which differs from the
    // identity returned above.
    EXPECT_FALSE(getGamutMatrix(0, kMz, {}));
    EXPECT_FALSE(getGamutMatrix(2, kKa9, {}));
    EXPECT_FALSE(getGamutMatrix(PROCESS_MODE_DECODER_OUTPUT, kKa9, {}));

    // Only the third field carries the temperature. The final 1 is the blend weight, which leaves
    // the WL matrix out.
    const auto nativa = [](uint32_t mode, uint32_t kelvin) {
        return getNativaMatrix(kMz, {mode, 0, kelvin, 0, 0, 0, 1});
    };
    // Temperatures outside the list take its nearest end, 2000 K or 15000 K. Holding the white
    // balance ignores the 2000 and counts as 5500 K.
    EXPECT_EQ(nativa(WB_MODE_PRESET, 1000), kMzAt2000);
    EXPECT_EQ(nativa(WB_MODE_PRESET, 20000), nativa(WB_MODE_PRESET, 15000));
    EXPECT_EQ(nativa(WB_MODE_HOLD, 2000), nativa(WB_MODE_PRESET, 5500));
}

TEST(CameraMatrix, ListsAreInterpolatedInMired)
{
    const MatrixEntry points[] = {{2000, {0}}, {4000, {1}}, {8000, {5}}};
    // In mired the points lie at 500, 250 and 125. 2500 K is 400, which is 100/250 = 0.4 of the
    // way. 5000 K is 200, which is 50/125 = 0.4 of the next stretch, so 1 + 0.4 * 4 = 2.6.
    // Interpolating in kelvin would give 0.25 and 2.
    EXPECT_EQ(matrixAt(points, 4000)[0], 1.0f);
    EXPECT_NEAR(matrixAt(points, 2500)[0], 0.4, 1e-6);
    EXPECT_NEAR(matrixAt(points, 5000)[0], 2.6, 1e-6);
    EXPECT_EQ(matrixAt(points, 9000)[0], 5.0f);
}

TEST(CameraMatrix, WLMatrixIsAdaptedToTheTargetAndBlended)
{
    // The WL temperature's gains are 1, so its columns are divided by the target's.
    const double columnGains[] = {gainOf(1839383, 1.0), 1, gainOf(474954, 1.0)};
    Matrix3x3 expected;
    // The index i % 3 is the column, since the gains act on the input channels. The weight of 0.25
    // belongs to the matrix for the set temperature, and the WL matrix gets the remaining 0.75.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<float>(0.75 * kMzWLAt3200[i] / columnGains[i % 3] + 0.25 * kMzAt2000[i]);
    const WhiteBalanceSetting setting{WB_MODE_PRESET, 2000, 2000, 0, 0, 3200, 0.25f};
    EXPECT_THAT(getNativaMatrix(kMz, setting), Pointwise(FloatNear(2e-6f), expected));

    WhiteBalanceSetting unblended = setting;
    // For PLW the weight must make no difference, so the result has to equal the one with the WL
    // share turned off.
    unblended.wlWeight = 1;
    const BitstreamFormat plw(PLW_ZELT_BITSTREAM_4K_17_9);
    EXPECT_EQ(getNativaMatrix(plw, setting), getNativaMatrix(plw, unblended));
}

TEST(ColorOptLut, CurveIsInvertedAndBothTablesNormalised)
{
    const Levels levels{512, 4608};
    const AlignedBuffer<float> curve = createLut1d(kKa9ColorOpt.curve, levels);
    ASSERT_EQ(curve.size(), 65536u);
    // The curve's 20 points are spread evenly over 0 to 65535, and a position on that grid is
    // turned into a normalised level. Position 1 is code 3449.2, which gives about 0.717. As the
    // curve is inverted, the table is indexed by the curve's value and returns the position, so
    // 562 lands halfway between points 2 and 3.
    const auto atGrid = [](double position) { return (position * 65535 / 19 - 512) / 4096; };
    EXPECT_EQ(curve[0], -0.125f);
    EXPECT_NEAR(curve[512], atGrid(1), 1e-6);
    EXPECT_NEAR(curve[562], atGrid(2.5), 1e-6);
    EXPECT_NEAR(curve[55289], atGrid(18), 2e-6);
    EXPECT_NEAR(curve[65535], atGrid(19), 1e-6);

    const AlignedBuffer<float> cube = createLut3d(kKa9ColorOpt.cube, levels);
    // Blue runs fastest and red slowest, with four floats per entry, the fourth being 1. Entry (0,
    // 0, 1) therefore starts at float 4.
    const auto entry = [&](size_t r, size_t g, size_t b) {
        return cube.span().subspan(4 * ((r * 20 + g) * 20 + b), 4);
    };
    EXPECT_THAT(entry(0, 0, 1), ElementsAre(-0.125f, -0.125f, 0, 1));
    EXPECT_THAT(entry(19, 0, 0), ElementsAre(65023 / 4096.0f, 0, 0, 1));
    EXPECT_EQ(entry(10, 10, 10)[1], 8127 / 4096.0f);

    // White must lie above black. A span of zero or less gives an empty table, as there is nothing
    // to divide by.
    EXPECT_TRUE(createLut1d(kKa9ColorOpt.curve, {512, 512}).empty());
    EXPECT_TRUE(createLut3d(kKa9ColorOpt.cube, {512, 511}).empty());
}

TEST(ColorDataExports, ColorOptimisation)
{
    // Two refusals are told apart: -30 for a known type that gets no tables in this mode, -5 for a
    // wrong guard or an unknown type. Rows that fail leave the table pointer null.
    const struct {
        uint32_t guard, mode, type;
        int result;
        const ColorOptTables* tables = nullptr;
    } cases[] = {
        {COLOR_DATA_GUARD, 1, 16, 0, &kKb7ColorOpt},
        {COLOR_DATA_GUARD, 0x1000FE, 61441, 0, &kKb7ColorOpt},
        {COLOR_DATA_GUARD, 1, 49, 0, &kKc3ColorOpt},
        {COLOR_DATA_GUARD, 17, 16, -30},
        {COLOR_DATA_GUARD, 1, 97, -30},
        {COLOR_DATA_GUARD, 1, 2, -5},
        {0, 1, 16, -5},
    };
    for (const auto& c : cases) {
        // Cleared in every round, so that the checks for size 0 and a null cube prove that a
        // refused call has written nothing.
        ColorOptLut3dInfo info{};
        EXPECT_EQ(getTalvoPlexaColorOptLut3d(c.guard, c.mode, BITSTREAM_TYPE{c.type}, &info), c.result) << c.type;
        EXPECT_EQ(info.size, c.tables ? 20u : 0u);
        // Compares addresses: callers get the library's own table and not a copy of it.
        EXPECT_EQ(info.cube, c.tables ? c.tables->cube.data() : nullptr);
    }

    ColorOptLut3dInfo info{};
    EXPECT_EQ(getTalvoPlexaColorOptLut3dEx(COLOR_DATA_GUARD, 1, BITSTREAM_KC3_RAW, &info), 0);
    EXPECT_EQ(info.cube, kKc3ColorOpt.cube.data());
    EXPECT_EQ(getTalvoPlexaColorOptLut3dEx(COLOR_DATA_GUARD, 1, BITSTREAM_KC3_RAW, nullptr), -5);
}

TEST(ColorDataExports, GamutMatrix)
{
    Matrix3x3 out{};
    const auto query = [&](uint32_t mode, BITSTREAM_GROUP group, WHITE_BALANCE_MODE balance, float weight,
                           const void* frame = nullptr, uint32_t guard = COLOR_DATA_GUARD) {
        return getTalvoPlexaGamutMatrixEx(guard, mode, group, balance, 2000, 2000, 3200, weight, 0, 0, frame,
                                          out.data());
    };
    // The refusals come first, while the output is still zero, so that one comparison at the end
    // shows that none of them touched it.
    EXPECT_EQ(query(1, BITSTREAM_KA9, WB_MODE_PRESET, 1, nullptr, 0), -5);
    EXPECT_EQ(query(1, BITSTREAM_KB7_RAW, WB_MODE_AUTO, 1), -5);
    EXPECT_EQ(query(0, BITSTREAM_GRELL, WB_MODE_PRESET, 1), -5);
    EXPECT_EQ(query(255, BITSTREAM_KA9, WB_MODE_PRESET, 1), -5);
    EXPECT_EQ(query(1, BITSTREAM_MZ_ZELT, WB_MODE_PRESET, NAN), -5);
    EXPECT_EQ(out, Matrix3x3{});

    EXPECT_EQ(query(0, BITSTREAM_KA9, WB_MODE_PRESET, 1), 0);
    EXPECT_EQ(out, kKa9Tungsten);

    // A ZELT header whose first term is 1: its own matrix has the first row (2, -1, 0), and comes first.
    uint8_t frame[48] = {};
    frame[4] = 0x10;
    frame[36] = 4;
    Matrix3x3 expected = kMzAt2000;
    // Multiplying by the header's matrix on the right changes columns: the first doubles, the
    // second loses the first, the third stays. The second has to be computed before the first is
    // doubled. In the top row, 0.323834 - 0.679288 gives -0.355454, and then 0.679288 becomes
    // 1.358576.
    for (size_t row = 0; row < 9; row += 3) {
        expected[row + 1] -= expected[row];
        expected[row] *= 2;
    }
    EXPECT_EQ(query(17, BITSTREAM_MZ_ZELT, WB_MODE_PRESET, 1, frame), 0);
    EXPECT_THAT(out, Pointwise(FloatNear(1e-6f), expected));
}

} // namespace
} // namespace talvo_plexa
