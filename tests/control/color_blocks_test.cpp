/*
 * Checks the parameter blocks that colour modules receive, built from a caller's control
 * structures without running a module. The tests cover three concerns: the order in which matrices
 * are multiplied into one, the division of work between successive modules, and the conditions for
 * attaching the colour optimisation tables. Control structures go through makePlexaParam first,
 * and the block makers read only the resulting parameter.
 */
#include "control/color_blocks.h"
#include "tests/support/printers.h"

#include <gmock/gmock.h>

namespace talvo_plexa {
namespace {

using testing::FloatNear;
using testing::Pointwise;

TEST(ColorBlocks, MatricesFoldInTheOrderHeaderCameraGainsCaller)
{
    PlexaControlColorConv color{.wb_gain_enable = true, .wb_gain_r = 2, .wb_gain_g = 1, .wb_gain_b = 0.5f};
    const PlexaControlEx2 control{PROCESS_MODE_PRESET_MATRIX, KA9RAW_BITSTREAM, OUTPUT_REZ_FULL};
    // The caller's matrix is still disabled, and an adjustment brings in no camera matrix, so the
    // gains stand alone on the diagonal.
    EXPECT_EQ(makeAdjustColorConvParam(makePlexaParam(control, nullptr, &color), false).ict_matrix33.coefficients,
              (Matrix33{2, 0, 0, 0, 1, 0, 0, 0, 0.5f}));

    // The caller's matrix swaps the rows of red and green, the header's the columns of green and blue.
    color.ict_matrix33_enable = true;
    color.ict_matrix33[1] = color.ict_matrix33[3] = color.ict_matrix33[8] = 1;
    PlexaParam param = makePlexaParam(control, nullptr, &color);
    param.frame_matrix = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    // The order can be read off the numbers. The gain of 2 sits in the second row because the
    // caller's row swap comes after the gains; the other way round it would be in the first. The
    // header's swap shows as exchanged columns, since it acts before the camera matrix.
    const Matrix33 expected{0.023354f,     0.107529f,     0.869118f,     2 * 0.660999f, 2 * 0.019705f,
                            2 * 0.319296f, 0.000216f / 2, 0.999707f / 2, 0.000076f / 2};
    EXPECT_THAT(makeDevelopColorConvParam(param, {}).ict_matrix33.coefficients, Pointwise(FloatNear(1e-6f), expected));
}

TEST(ColorBlocks, EachModuleDoesItsShareOfAFramedV210Adjustment)
{
    float table = 0;
    PlexaControlColorConv color{COLOR_FORMAT_RGB_U16, COLOR_FORMAT_V210, 100, 60000, 64, 940};
    color.log2lin_lut1d_enable = true;
    color.log2lin_lut1d_table_r = &table;
    // Fitting 200 x 100 into 400 x 400 without distortion gives 400 x 200. That leaves 200 rows
    // over, and half of them are the 100 black lines expected below.
    const PlexaControlResizer resizer{200, 100, 400, 400, 0, 0, 0, 1, 1};
    const ColorAdjControl2 control{0, OUTPUT_REZ_FREE, 0, OUTPUT_REZ_FREE, ORIGIN_BOTTOM_RIGHT};
    const PlexaParam param = makePlexaParam(control, &resizer, &color);

    const ColorConvAdjustmentParam first = makeLog2LinearParam(param);
    EXPECT_EQ(first.log2lin_lut1d.table_r, &table);
    EXPECT_EQ(first.in_white, 60000);
    EXPECT_FALSE(first.flip_v || first.flip_h || first.black_lines);

    // The table is off because the first module has already applied it, and a second pass would
    // linearise twice. Output stays in float for the last module to convert.
    const ColorConvAdjustmentParam middle = makeAdjustColorConvParam(param, true);
    EXPECT_FALSE(middle.log2lin_lut1d.enable);
    EXPECT_TRUE(middle.flip_v && middle.flip_h);
    EXPECT_EQ(middle.black_lines, 100u);
    EXPECT_EQ(middle.output_format, VideoFormat::RgbF32);

    // Flipping again here would undo the middle module's flips. The levels 64 and 940 are scaled
    // from 10 to 16 bits, times 64, giving 4096 and 60160. Output is still 4:4:4, so packing to
    // V210 is left to a later stage.
    const ColorConvAdjustmentParam last = makeFormatConvParam(param);
    EXPECT_FALSE(last.flip_v || last.flip_h || last.black_lines);
    EXPECT_EQ(last.output_format, VideoFormat::Yuv444U16);
    EXPECT_EQ(last.out_black, 4096);
    EXPECT_EQ(last.out_white, 60160);
}

TEST(ColorBlocks, ColorOptimisationIsAttachedForLegacyFamiliesThatAskForIt)
{
    const auto blockOf = [](uint32_t mode, uint32_t type) {
        const PlexaParam param = makePlexaParam(PlexaControl5{mode, type, OUTPUT_REZ_FULL}, nullptr, nullptr);
        return makeDevelopColorParam(param, ColorOptLut(param.format, param.inputLevels()));
    };
    const ColorConvDevelopmentParam block = blockOf(254, KB7RAW_BITSTREAM);
    EXPECT_TRUE(block.copt_lut1d.enable && block.copt_lut3d.enable);
    // The range is that of 16-bit codes after normalising with black at 512 and a span of 4096: (0
    // - 512) / 4096 is -0.125, and 65535 - 512 is 65023.
    EXPECT_EQ(block.copt_lut3d.in_min, -0.125f);
    EXPECT_EQ(block.copt_lut3d.in_max, 65023 / 4096.0f);
    EXPECT_FALSE(blockOf(17, KB7RAW_BITSTREAM).copt_lut1d.enable);
    EXPECT_FALSE(blockOf(1, MZ_RAW_BITSTREAM_4K_16_9).copt_lut1d.enable);
}

} // namespace
} // namespace talvo_plexa
