// Colour adjustment on the CPU, as a host sees it.
#include "tests/api/public_look.h"

#include <cmath>

namespace talvo_plexa::test {
namespace {

TEST(ColorAdjustmentOnCpu, EveryCodeSurvivesInEveryOrigin)
{
    // Over 65,536 pixels each, in stripes of 64 rows and a short last one; the first is narrower than a group.
    for (const auto& [width, height] : {std::pair{7u, 9400u}, {331u, 199u}, {1000u, 67u}}) {
        const auto code = [w = width](uint32_t c, uint32_t x, uint32_t y) { return (y * w + x + 20000 * c) % 65536; };
        const Picture input = Picture(VideoFormat::RgbU16, width, height).fill<uint16_t>(code);
        AdjustRequest request = adjustRequest(width, height, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16);
        request.color->in_black = request.color->out_black = 512;
        request.color->in_white = request.color->out_white = width == 331 ? 4608 : 65535;
        Adjuster adjuster(request);

        for (const ORIGIN origin : {ORIGIN_TOP_LEFT, ORIGIN_BOTTOM_LEFT, ORIGIN_TOP_RIGHT, ORIGIN_BOTTOM_RIGHT}) {
            const bool fromRight = origin == ORIGIN_TOP_RIGHT || origin == ORIGIN_BOTTOM_RIGHT;
            const bool fromBottom = origin == ORIGIN_BOTTOM_LEFT || origin == ORIGIN_BOTTOM_RIGHT;
            Picture expected = input;
            expected.fill<uint16_t>([&](uint32_t c, uint32_t x, uint32_t y) {
                return code(c, fromRight ? input.width() - 1 - x : x, fromBottom ? input.height() - 1 - y : y);
            });
            ASSERT_EQ(adjuster->setOutputOrigin(origin), RESULT_OK);
            EXPECT_EQ(adjuster.adjust(input), expected) << width << ", origin " << origin;
        }
    }
}

TEST(ColorAdjustmentOnCpu, EveryFormatThroughEveryStageMatchesTheModel)
{
    // Eight of each, paired off: the module's own tests have every combination.
    const std::pair<COLOR_FORMAT, COLOR_FORMAT> pairs[] = {
        {COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F16},     {COLOR_FORMAT_RGB_U16, COLOR_FORMAT_R210},
        {COLOR_FORMAT_YUV422_U16, COLOR_FORMAT_BGRA_F32}, {COLOR_FORMAT_V210, COLOR_FORMAT_RGB_U16},
        {COLOR_FORMAT_AYUV_U16, COLOR_FORMAT_RGBA_U8},    {COLOR_FORMAT_R10K, COLOR_FORMAT_YUV444_U16},
        {COLOR_FORMAT_ARGB_U16, COLOR_FORMAT_BGRA_U8},    {COLOR_FORMAT_YUV422_U16_SEMIPLANAR, COLOR_FORMAT_RGB_F32}};
    const PublicLook look;
    for (const auto& [in, out] : pairs) {
        const uint32_t width = out == COLOR_FORMAT_R210 ? 64 : 70, height = 67;
        const Picture input = noisePicture(toVideoFormat(in), width, height);
        const Picture output = Adjuster(look.request(width, height, in, out)).adjust(input);
        EXPECT_TRUE(matchesModel(input, output, look.param(in, out))) << in << " to " << out;
    }
}

/// ARGB's levels lie on the video scale, where a level v stands for the code (v - 64) * 1023 / 876, and may run up to
/// 65535, far beyond its samples: all of them then read below 1.0, or below 0.0.
TEST(ColorAdjustmentOnCpu, ArgbLevelsBeyondItsSamples)
{
    // Code 1023 in every channel.
    const Picture input = Picture(VideoFormat::Argb16, 16, 4).fill<uint16_t>([](auto...) { return 0xFFFF; });
    // 1816 is code 2046, and 3568 is code 4092.
    const struct {
        uint32_t black, white;
        double value;
    } cases[] = {{64, 1816, 0.5}, {1816, 3568, -0.5}};
    for (const auto& [black, white, value] : cases) {
        AdjustRequest request = adjustRequest(16, 4, COLOR_FORMAT_ARGB_U16, COLOR_FORMAT_RGB_F32);
        request.color->in_black = black, request.color->in_white = white;
        const Picture output = Adjuster(request).adjust(input);
        for (uint32_t p = 0; p < 3; ++p)
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 16; ++x)
                    EXPECT_NEAR(output.row<float>(p, y)[x], value, 1e-6) << black << " / " << white;
    }
}

TEST(ColorAdjustmentOnCpu, RefusedLookLeavesTheRunningOne)
{
    const PublicLook look;
    const AdjustRequest request = look.request(20, 4, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_U16);
    const Picture input = noisePicture(VideoFormat::RgbF32, 20, 4);
    Adjuster adjuster(request);
    const Picture before = adjuster.adjust(input);

    PlexaControlColorConv color = *request.color;
    color.sat = 0.5f;
    color.hdr2_lut1d_in_max = NAN;
    EXPECT_EQ(adjuster->setParameter(&color), RESULT_INVALID_PARAMETER);
    EXPECT_EQ(adjuster.error(), "ColorConv: Invalid lut1d input range 0.02 to nan");
    EXPECT_EQ(adjuster.adjust(input), before);
}

} // namespace
} // namespace talvo_plexa::test
