// The pixels that the colour module produces on the CPU.
#include "colorconv/color_conv.h"
#include "colorconv/color_stages.h"
#include "resize/bicubic.h"
#include "tests/colorconv/color_model.h"
#include "tests/support/test_chain.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <cmath>

namespace talvo_plexa::test {
namespace {

using enum VideoFormat;
using testing::Each;
using testing::ElementsAre;

constexpr VideoFormat kInputs[] = {RgbF32, RgbU16, Yuv422U16, V210, Ayuv16, R10k, Argb16, Yuv422U16SemiPlanar};
constexpr VideoFormat kOutputs[] = {RgbF32, RgbF16, RgbU16, Rgba8, Bgra8, BgraF32, Yuv444U16, Yuv422U16, R210, V210};
constexpr VideoFormat kDevelopmentOutputs[] = {RgbF32, RgbU16, RgbU16Packed, RgbaU16Packed};

/// Straight from the caller's planes into the caller's planes, in stripes of three rows.
template <class Param>
Picture convert(const Picture& input, const Param& param)
{
    // The kind is derived from the type of the parameter block, so the two cannot disagree. A type
    // other than the adjustment block selects the development module.
    const ColorConvKind kind =
        std::is_same_v<Param, ColorConvAdjustmentParam> ? ColorConvKind::Adjustment : ColorConvKind::Development;
    TestChain chain(input, {.stripeRows = 3, .copyInput = false});
    chain.add("ColorConv", createColorConv(kind), BufferType::Host, param);
    return chain.run(input);
}

/// Without a group, with an odd number of groups, and with several runs and every kind of remainder.
std::vector<uint32_t> getAwkwardWidths(VideoFormat input, VideoFormat output)
{
    std::vector<uint32_t> widths;
    // The output's group size and the chroma pairs of a semi-planar input both restrict the width.
    // With a multiple of 2, the widths 5, 24, 203 and 423 become 6, 24, 204 and 424; with a
    // multiple of 1 they stay odd where they were.
    const uint32_t multiple = std::max(getFormatPixelsPerGroup(output), input == Yuv422U16SemiPlanar ? 2u : 1u);
    for (const uint32_t width : {5u, 24u, 203u, 423u})
        widths.push_back(roundUp(width, multiple));
    return widths;
}

/// Each of the four origins that the input allows, two of them with letterbox bands taller than a stripe.
template <class Param>
void expectModelAtAwkwardSizes(VideoFormat format, Param param, double tolerance)
{
    // Only these three inputs are run with a horizontal flip. The others stop after origin 1,
    // which is the vertical flip alone.
    const bool canMirror = format == RgbF32 || format == RgbU16 || format == Yuv422U16;
    // The block was passed by value, so the thread count and the flips set here do not reach the
    // caller, who may go on using its own copy.
    param.num_threads = 3;
    for (const uint32_t width : getAwkwardWidths(format, param.output_format)) {
        // Eleven rows in stripes of three make 3, 3, 3 and 2, so the last stripe is a short one.
        const Picture input = noisePicture(format, width, 11);
        for (int origin = 0; origin < (canMirror ? 4 : 2); ++origin) {
            // Bit 0 of the origin is the vertical flip and bit 1 the horizontal one: 0 is neither,
            // 1 vertical, 2 horizontal and 3 both. The letterbox goes with bit 0, so it is tried
            // with and without mirroring.
            param.flip_v = origin & 1;
            param.flip_h = origin & 2;
            param.black_lines = param.flip_v ? 4 : 0;
            EXPECT_TRUE(matchesModel(input, convert(input, param), param, tolerance))
                << toCode(format) << " to " << toCode(param.output_format) << ", width " << width << ", origin "
                << origin;
        }
    }
}

Picture greyLine(float value, uint32_t width)
{
    return Picture(RgbF32, width, 1).fill<float>([&](uint32_t, uint32_t, uint32_t) { return value; });
}

/// The red or Y that a grey `value` gives: in a group, and in the remainder if the output format has one.
std::array<double, 2> convertGrey(float value, const ColorConvAdjustmentParam& param)
{
    // The width grows to whole groups of the output format: a group of 4 turns 10 into 12, while a
    // group of 1 leaves 10. The first pixel then stands for the groups and the last one for
    // whatever follows them.
    const uint32_t width = roundUp(10u, getFormatPixelsPerGroup(param.output_format));
    const Picture output = convert(greyLine(value, width), param);
    return {getSamples(output, 0, 0)[0], getSamples(output, width - 1, 0)[0]};
}

TEST(CpuColorConv, EveryPairOfFormatsMatchesTheModel)
{
    for (const VideoFormat input : kInputs) {
        for (const VideoFormat output : kOutputs) {
            ColorConvAdjustmentParam param = plainParam(input, output);
            // Each row adds up to 1 (0.8 + 0.3 - 0.1), so grey stays grey while colours mix. The
            // matrix is not symmetric, so swapped channels or exchanged rows and columns would
            // show against the model.
            param.oct_matrix33 = {true, {0.8f, 0.3f, -0.1f, 0.1f, 1.0f, -0.1f, -0.2f, 0.1f, 1.1f}};
            expectModelAtAwkwardSizes(input, param, 1e-6);
        }
    }
}

TEST(CpuColorConv, DevelopmentMatchesTheModel)
{
    const TestLook look;
    for (const VideoFormat input : {RgbF32, RgbU16}) {
        for (const VideoFormat output : kDevelopmentOutputs) {
            ColorConvDevelopmentParam param = look.development(input, output);
            expectModelAtAwkwardSizes(input, param, 2e-6);
            // The block still holds the look's tables, but with its three stages off the same pair
            // of formats is checked again, now to the tighter tolerance that a conversion without
            // lookups can keep.
            param.copt_lut1d.enable = param.copt_lut3d.enable = param.matrix33.enable = false;
            expectModelAtAwkwardSizes(input, param, 1e-6);
        }
    }
}

TEST(CpuColorConv, WhiteLevelChoosesTheChromaScale)
{
    // The pairs 255 and 256, and 1023 and 1024, are one code apart, so a choice of scale that
    // changes between them is seen from both sides.
    const std::pair<uint16_t, uint16_t> levels[] = {{16, 235}, {0, 255}, {0, 256}, {64, 940}, {0, 1023}, {0, 1024}};
    for (const auto& [black, white] : levels) {
        ColorConvAdjustmentParam toYCbCr = plainParam(RgbF32, Yuv444U16), toRgb = plainParam(Yuv422U16, RgbF32);
        toYCbCr.out_black = toRgb.in_black = black;
        toYCbCr.out_white = toRgb.in_white = white;
        expectModelAtAwkwardSizes(RgbF32, toYCbCr, 1e-6);

        // Codes stay within the range up to white. Unrestricted 16-bit noise would reach 65535,
        // which at a white of 255 is 257 times white, and the rounding of such large terms in the
        // matrix would drown the difference that is being looked for.
        const Picture input = Picture(Yuv422U16, 14, 2).fillWithNoise<uint16_t>(0, white);
        EXPECT_TRUE(matchesModel(input, convert(input, toRgb), toRgb)) << white;
    }
}

TEST(CpuColorConv, StagesMatchTheModelAloneAndTogether)
{
    using Param = ColorConvAdjustmentParam;
    // The blocks below hold pointers into tables that this object owns, so it has to outlive every
    // conversion made with them.
    const TestLook look;
    const Param all = look.adjustment(RgbF32, RgbF32);
    // Takes pointers to members and copies just those stages from the full look into a plain
    // block, so each case differs from no stage at all by the stages it names.
    const auto only = [&](auto... stages) {
        Param param = plainParam(RgbF32, RgbF32);
        ((param.*stages = all.*stages), ...);
        return param;
    };
    const Param cases[] = {only(&Param::copt_lut1d, &Param::copt_lut3d),
                           only(&Param::copt_lut3d),
                           only(&Param::log2lin_lut1d),
                           only(&Param::input_luty),
                           only(&Param::ict_lut3d),
                           only(&Param::ict_lut1d),
                           only(&Param::asccdl),
                           only(&Param::oct_lut3d),
                           only(&Param::hdr2_lut1d),
                           all};

    // A width of 7 is all remainder. The coarse values tie fractions, and fall on grid points and range ends.
    for (const uint32_t width : {7u, 200u}) {
        // The height keeps the number of pixels about the same: 571 rows of 7, or 20 rows of 200.
        Picture input = noisePicture(RgbF32, width, 4000 / width);
        for (uint32_t c = 0; c < 3; ++c) {
            // The span runs on past the end of the first row: its 1000 values are five rows at
            // width 200, and more than 142 rows at width 7. Rounding to quarters turns 0.6 into
            // 0.5, for instance, and the rest of the plane keeps its fine values.
            for (float& value : std::span(input.row<float>(c, 0), 1000))
                value = std::round(value * 4) / 4;
        }
        for (const Param& param : cases)
            EXPECT_TRUE(matchesModel(input, convert(input, param), param)) << "case " << &param - cases;
    }
}

TEST(CpuColorConv, NoValueLeavesATable)
{
    const float values[] = {NAN, -NAN, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, 1.0f, 0.95f};
    // The first 729 pixels hold every combination of the nine values in three channels. The six
    // that follow start the pattern again and make the width odd, so that vectors of any even size
    // leave a remainder.
    Picture input(RgbF32, 9 * 9 * 9 + 6, 1);
    input.fill<float>([&](uint32_t c, uint32_t x, uint32_t) {
        // The position is read as a number in base 9, whose lowest digit picks the red value, the
        // next one green and the highest blue. Pixel 100 is 1, 2, 1 from the top digit down, so
        // red and blue are -NAN and green is INFINITY.
        return values[(c == 0 ? x : c == 1 ? x / 9 : x / 81) % 9];
    });

    const TestLook look;
    const ColorConvAdjustmentParam all = look.adjustment(RgbF32, RgbF32), plain = plainParam(RgbF32, RgbF32);
    ColorConvAdjustmentParam curve = plain, cube = plain, cdl = plain;
    curve.ict_lut1d = all.ict_lut1d;
    cube.ict_lut3d = all.ict_lut3d;
    cdl.asccdl = all.asccdl;
    for (const ColorConvAdjustmentParam& param : {curve, cube, cdl, all}) {
        const Picture output = convert(input, param);
        // The matcher rejects NaN and infinity as well as large numbers, so this also requires
        // that each stage turns every wild input into a finite result.
        for (uint32_t x = 0; x < output.width(); ++x)
            ASSERT_THAT(getSamples(output, x, 0), Each(testing::DoubleNear(0, 100))) << x;
    }
    // With no stage enabled nothing may be clamped or replaced: NaN, infinity and the smallest
    // subnormal have to come through as they went in.
    EXPECT_EQ(convert(input, plain), input);
}

TEST(CpuColorConv, LastEntryOfACurveIsExact)
{
    // Blending from 1000 to 0.1 with a weight of 1 would not end at 0.1. The difference of -999.9
    // is rounded to a step of about 0.00006, and adding it to 1000 gives roughly 0.09998. The
    // input of 1.5 lies beyond the curve's end at 1, so the exact last entry is expected.
    const std::vector<float> table = {0.0f, 1000.0f, 0.1f};
    ColorConvAdjustmentParam param = plainParam(RgbF32, RgbF32);
    param.input_lut1d = {true, table.data(), nullptr, nullptr, 3, 0.0f, 1.0f};
    EXPECT_THAT(convertGrey(1.5f, param), Each(0.1f));
}

TEST(CpuColorConv, GroupsRoundTiesToEvenAndRemaindersUpwards)
{
    for (const VideoFormat output : {RgbU16, Yuv444U16, Yuv422U16, Bgra8}) {
        ColorConvAdjustmentParam param = plainParam(RgbF32, output);
        param.out_black = 0;
        // A white of 128 makes n / 128 stand for code n, and dividing by a power of two is exact,
        // so 2.5 and 3.5 really are ties when they reach the rounding.
        param.out_white = 128;
        // One coefficient of 1 and zeros elsewhere make Y equal to red, so the matrix adds no
        // rounding of its own before the tie.
        param.rgb2yuv_matrix33 = {1};
        // Ties to even take 2.5 to 2 in a group, and rounding upwards takes it to 3 in the
        // remainder. For Bgra8 both places give 3. The tie at 3.5 becomes 4 by either rule.
        EXPECT_THAT(convertGrey(2.5f / 128, param), ElementsAre(output == Bgra8 ? 3 : 2, 3)) << toCode(output);
        EXPECT_THAT(convertGrey(3.5f / 128, param), ElementsAre(4, 4)) << toCode(output);
    }
    for (const VideoFormat output : {R210, V210}) {
        ColorConvAdjustmentParam param = plainParam(RgbF32, output);
        param.out_black = 0;
        param.out_white = 512;
        param.rgb2yuv_matrix33 = {1};
        // 2.495 is 2.5 after the first rounding, to 16 bits.
        EXPECT_THAT(convertGrey(2.495f / 512, param), Each(3)) << toCode(output);
        // The 16-bit value is 64 times the 10-bit code: 2.495 gives 159.68, so 160, which is 2.5
        // and goes up to 3. Here 2.49 gives 159.36, so 159, which is below 2.5 and ends as 2.
        EXPECT_THAT(convertGrey(2.49f / 512, param), Each(2)) << toCode(output);
    }
}

TEST(CpuColorConv, IntegerOutputsSaturateAtTheRightEnd)
{
    const std::pair<VideoFormat, double> maxima[] = {{RgbU16, 65535},    {Rgba8, 255}, {Yuv444U16, 65535},
                                                     {Yuv422U16, 65535}, {R210, 1023}, {V210, 1023}};
    for (const auto& [output, maxCode] : maxima) {
        const ColorConvAdjustmentParam param = plainParam(RgbF32, output);
        for (const float value : {1e10f, FLT_MAX, INFINITY}) {
            // The limit is the largest code of the format, not the white level, which is lower
            // here because the plain block uses video levels.
            EXPECT_THAT(convertGrey(value, param), Each(maxCode)) << toCode(output);
            EXPECT_THAT(convertGrey(-value, param), Each(0)) << toCode(output);
        }
        EXPECT_THAT(convertGrey(NAN, param), Each(0)) << toCode(output);
    }
}

TEST(CpuColorConv, HalfFloatsAreIeeeWithoutSubnormals)
{
    // 65520 is halfway between the largest half, 65504, and the next step, so it becomes infinity,
    // while 65519.99 does not. 1.00048828125 and 1.00146484375 lie midway between two halves and
    // go to the even one. The value just under 0x1p-14 becomes zero instead of rounding up to the
    // smallest normal.
    const std::pair<float, uint16_t> cases[] = {
        {1.0f, 0x3C00},      {-1.0f, 0xBC00},    {0.1f, 0x2E66},           {0.0f, 0},
        {-0.0f, 0x8000},     {0x1p-14f, 0x0400}, {0x1.fffffep-15f, 0},     {-1e-5f, 0x8000},
        {32767.0f, 0x7800},  {32768.0f, 0x7800}, {1.00048828125f, 0x3C00}, {1.00146484375f, 0x3C02},
        {65519.99f, 0x7BFF}, {65520.0f, 0x7C00}, {-1e30f, 0xFC00},         {INFINITY, 0x7C00},
        {NAN, 0x7E00}};
    for (const auto& [value, half] : cases) {
        const Picture output = convert(greyLine(value, 10), plainParam(RgbF32, RgbF16));
        // The start of row 1 serves as the end of row 0, so all samples of the middle plane are
        // compared, groups and remainder alike.
        EXPECT_THAT(std::vector(output.row<uint16_t>(1, 0), output.row<uint16_t>(1, 1)), Each(half)) << value;
    }
}

TEST(FastPow, IsAccurateAndStaysFinite)
{
    EXPECT_EQ(fastPow(0.0f, 0.01f), 0.0f);
    EXPECT_EQ(fastPow(1.0f, 2.4f), 1.0f);
    EXPECT_EQ(fastPow(2.0f, 3.0f), 8.0f);
    // The true result, 2 to the power -127, is below the smallest normal float, and zero is
    // expected in its place.
    EXPECT_EQ(fastPow(0.5f, 127.0f), 0.0f);
    // The tolerance is one step between neighbouring floats near 400.
    EXPECT_NEAR(fastPow(20.0f, 2.0f), 400.0f, 0x1p-15);
    for (float x = 0.001f; x < 20.0f; x *= 1.07f)
        EXPECT_NEAR(fastPow(x, 0.45f) / std::pow(double{x}, double{0.45f}), 1.0, 5e-7) << x;
    // 20 to the power 29.4 is about 1.8e38 and still fits a float. From 30 on the true result
    // overflows, and a large finite value must come back instead of infinity.
    for (const float power : {29.4f, 30.0f, 70.0f, 1e20f, INFINITY})
        EXPECT_THAT(fastPow(20.0f, power), testing::AllOf(testing::Gt(1e38f), testing::Le(FLT_MAX))) << power;
}

// The bytes below are what FFmpeg 5.1 encodes for these codes.

/// Whole lines of these samples, over and over.
Picture repeatInPlanes(VideoFormat format, uint32_t width, const PerPlane<std::vector<uint16_t>>& samples)
{
    // Each plane wraps at the length of its own list, so half-width chroma can have a shorter list
    // than luma: three values beside six.
    return Picture(format, width, 1).fill<uint16_t>([&](uint32_t p, uint32_t x, uint32_t) {
        return samples[p][x % samples[p].size()];
    });
}

Picture repeatBytes(VideoFormat format, uint32_t width, const std::array<uint8_t, 16>& bytes)
{
    return Picture(format, width, 1).fill<uint8_t>([&](uint32_t, uint32_t x, uint32_t) { return bytes[x % 16]; });
}

Picture convertCodes(const Picture& input, VideoFormat output)
{
    ColorConvAdjustmentParam param = plainParam(input.format(), output);
    // For R10K input the levels 64 to 940 span the full codes 0 to 1023, as the test of the RGB
    // words shows by expecting 1023 back as 1023. With 0 to 1023 on the other side, codes pass
    // through unchanged.
    param.in_black = input.format() == R10k ? 64 : 0;
    param.in_white = input.format() == R10k ? 940 : 1023;
    param.out_black = 0;
    param.out_white = 1023;
    return convert(input, param);
}

TEST(CpuColorConv, TenBitRgbWordsAreThoseOfFfmpeg)
{
    // The first pixel is 1023, 0, 5. R210 keeps it in the low 30 bits of a big-endian word, 3f f0
    // 00 05, and R10K has the same bits moved up by two, ff c0 00 14.
    const Picture rgb = repeatInPlanes(RgbU16, 64, {{{1023, 0, 100, 683}, {0, 1023, 200, 341}, {5, 1, 900, 1022}}});
    const Picture r210 = repeatBytes(
        R210, 64, {0x3f, 0xf0, 0x00, 0x05, 0x00, 0x0f, 0xfc, 0x01, 0x06, 0x43, 0x23, 0x84, 0x2a, 0xb5, 0x57, 0xfe});
    const Picture r10k = repeatBytes(
        R10k, 64, {0xff, 0xc0, 0x00, 0x14, 0x00, 0x3f, 0xf0, 0x04, 0x19, 0x0c, 0x8e, 0x10, 0xaa, 0xd5, 0x5f, 0xf8});
    EXPECT_EQ(convertCodes(rgb, R210), r210);
    EXPECT_EQ(convertCodes(r10k, RgbU16), rgb);
}

TEST(CpuColorConv, V210WordsAreThoseOfFfmpeg)
{
    // Six luma and three of each chroma sample fill one 16-byte block. Its first little-endian
    // word holds Cb 480, then Y 300 shifted by 10 and Cr 530 shifted by 20, which is 0x2124b1e0
    // and so the bytes e0 b1 24 21.
    const Picture planar =
        repeatInPlanes(Yuv422U16, 48, {{{300, 400, 500, 600, 700, 450}, {480, 520, 560}, {530, 490, 470}}});
    const Picture v210 = repeatBytes(
        V210, 48, {0xe0, 0xb1, 0x24, 0x21, 0x90, 0x21, 0x48, 0x1f, 0xea, 0x61, 0x09, 0x23, 0xbc, 0x5a, 0x27, 0x1c});
    EXPECT_EQ(convertCodes(planar, V210), v210);
    EXPECT_EQ(convertCodes(v210, Yuv422U16), planar);
}

/// A crop that fills its raster, with rows that start on a vector, hands the colour stage windows onto its source
/// stripes; any other crop copies them. Stripes of 4 rows put the top of the crop inside the second stripe.
TEST(CpuColorConv, ReadsACropWhereItsSourceLies)
{
    constexpr uint32_t kWidth = 72, kHeight = 40;
    const struct {
        const char* name;
        IntRect from;
        bool window;
    } cases[] = {{"on a vector", {8, 5, 56, 30}, true}, {"off a vector", {3, 5, 56, 30}, false}};
    const TestLook look;
    for (const VideoFormat format : {RgbU16, RgbF32}) {
        const Picture input = noisePicture(format, kWidth, kHeight);
        for (const auto& [name, from, window] : cases) {
            const auto [x, y, width, height] = from;
            Picture cropped(format, width, height);
            const size_t sampleBytes = cropped.lineBytes() / width;
            for (uint32_t p = 0; p < 3; ++p) {
                for (int32_t row = 0; row < height; ++row)
                    std::memcpy(cropped.row<std::byte>(p, row), input.row<std::byte>(p, row + y) + x * sampleBytes,
                                cropped.lineBytes());
            }
            ColorConvAdjustmentParam param = look.adjustment(format, RgbF32);
            param.num_threads = 3;
            // The crop starts at row 5, which is the second row of the second stripe of 4, but
            // still in the first stripe of 7. A stripe of 64 holds all 40 rows.
            for (const uint32_t stripeRows : {4u, 7u, 64u}) {
                SCOPED_TRACE(testing::Message() << toCode(format) << ", " << name << ", " << stripeRows << " rows");
                const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
                const FloatRect fromF{float(x), float(y), float(width), float(height)};
                // Source and destination rectangles have the same size, so the resizer has nothing
                // to scale and the expected input is the cropped pixels themselves.
                const BicubicParam crop{.coef = -0.5f,
                                        .srcWidth = kWidth,
                                        .srcHeight = kHeight,
                                        .srcRect = from,
                                        .srcRectF = fromF,
                                        .dstWidth = w,
                                        .dstHeight = h,
                                        .dstRect = {0, 0, width, height},
                                        .dstRectF = {0, 0, fromF.width, fromF.height},
                                        .threads = 3,
                                        .linesPerChunk = 1};
                TestChain chain(input, {.stripeRows = stripeRows});
                chain.add("ResizerBC", createBicubic(), BufferType::Host, crop);
                chain.add("ColorConv", createColorConv(ColorConvKind::Adjustment), BufferType::Host, param);
                // The second frame goes through the same chain, so buffers or windows left in a
                // wrong state by the first would show.
                for (uint32_t frame = 0; frame < 2; ++frame)
                    EXPECT_TRUE(matchesModel(cropped, chain.run(input), param));

                const std::vector<std::string> names = chain.pipeline().getModuleNames();
                const size_t resizer = std::ranges::find(names, "ResizerBC") - names.begin();
                // Correct pixels alone would not tell a window from a copy, so the kind of buffer
                // manager at the resizer's place is checked too.
                EXPECT_EQ(chain.pipeline().getManagerTypes().at(resizer) == BufferManagerType::View, window);
            }
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
