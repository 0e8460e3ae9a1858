// "SimpleDebayer" and "SimpleHfrDebayer", on the device and in host memory.
#include "debayer/debayer_param.h"
#include "debayer/opencl/simple_debayer.h"
#include "debayer/opencl/simple_hfr_debayer.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

// The noise spans 16-bit codes, so results leave the range from 0 to 1: code 0 gives (0 - 512) /
// 4096 = -0.125, and code 4608 gives 1. A path that clamped its output would fail.
constexpr uint32_t kBlack = 512, kWhite = 4608; // A power of two apart, so that every quotient is a float.
// 18 rows do not fill stripes of 8, so the third and last stripe has two rows only. Likewise, a
// plane of 9 rows in stripes of 4 ends with a single row.
constexpr uint32_t kWidth = 20, kHeight = 18;

Picture noisyMosaic(VideoFormat format)
{
    return Picture(format, kWidth, kHeight).fillWithNoise<uint16_t>(0, 65536);
}

/// The host gives the nearest float of each normalised code, a device one as near as its division takes it.
void expectNormalised(BufferType type, const Picture& picture, const Picture& expected)
{
    if (type == BufferType::Host)
        EXPECT_EQ(picture, expected);
    else
        EXPECT_LE(maxDifferenceInUlps(picture, expected), kDivisionUlps);
}

/// The picture whose samples are the normalised `code(plane, x, y)`.
template <class Function>
Picture normalised(Function code)
{
    return Picture(VideoFormat::RgbF32, kWidth, kHeight).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        // The double keeps the subtraction signed. In uint32_t, the type of kBlack, a code of 0
        // would wrap to 4294966784 instead of giving -512.
        return (code(p, x, y) - double{kBlack}) / (kWhite - kBlack);
    });
}

// Green has a row for each output row, while the other planes have half as many, so that output
// rows 6 and 7 both take their row 3. Columns map one to one.
TEST(OpenCLSimpleDebayer, RepeatsDoubleBayerRowsInOrderWhateverTheDelay)
{
    const Picture mosaic = noisyMosaic(VideoFormat::DoubleBayerU16);
    const Picture expected = normalised(
        [&](uint32_t p, uint32_t x, uint32_t y) { return mosaic.row<uint16_t>(p, p == kGreenPlane ? y : y / 2)[x]; });
    for (const BufferType type : {BufferType::Host, BufferType::ClBuffer}) {
        for (const uint32_t delay : {0, 1, 4}) {
            TestChain chain(mosaic, {.stripeRows = 8, .outputType = type});
            chain.add("D", createSimpleDebayer(), type, SimpleDebayerParam{true, 64, delay, kBlack, kWhite});
            const ClSpy spy;
            SCOPED_TRACE(delay);
            const Picture first = chain.run(mosaic);
            expectNormalised(type, first, expected);
            // The second run reuses the chain, so state left over from the first frame would show
            // as a difference.
            EXPECT_EQ(chain.run(mosaic), first);
            // Two runs of three stripes make six launches whatever the delay, and the host path
            // must not launch the kernel at all.
            EXPECT_EQ(spy.launches("kernel_simple_debayer_double"), type == BufferType::Host ? 0u : 6u);
        }
    }
}

/// The truncated mean of one colour's samples nearest to a pixel, after moving it off its stripe's edges.
int interpolate(const Picture& mosaic, int stripeRows, uint32_t plane, int x, int y)
{
    // With stripes of 8, y = 13 gives rows 8 to 15, while y = 17 gives only 16 and 17, because the
    // picture ends there.
    const int top = y / stripeRows * stripeRows, bottom = std::min<int>(top + stripeRows, kHeight) - 1;
    // The order of min and max matters in a stripe of two rows. With top 16 and bottom 17 the
    // limits cross: min gives 16 at most, and max then makes it 17. std::clamp is undefined for
    // crossed limits.
    const int v = std::max(std::min(y, bottom - 1), top + 1), h = std::clamp<int>(x, 1, kWidth - 2);
    // The number of the plane that holds a place of the mosaic: 0 where row and column are even, 2
    // where both are odd, and 1, green, elsewhere.
    const auto colourAt = [](int row, int column) { return static_cast<uint32_t>(row % 2 + column % 2); };
    // A pixel that has the colour itself uses its own sample alone. Otherwise the 3 x 3 square
    // around it holds two or four samples of that colour.
    const int reach = colourAt(v, h) == plane ? 0 : 1;
    int sum = 0, count = 0;
    for (int row = v - reach; row <= v + reach; ++row) {
        for (int column = h - reach; column <= h + reach; ++column) {
            if (colourAt(row, column) != plane)
                continue;
            // In a stripe of two rows, v = 17 reaches row 18, which is beyond it. That row keeps
            // the colours of an even row, but its samples come from plane row 17 / 2 = 8, so row
            // 16 stands in for it. A green plane row interleaves the samples of two mosaic rows by
            // column, hence the undivided column.
            sum += mosaic.row<uint16_t>(plane, std::min(row, bottom) / 2)[plane == kGreenPlane ? column : column / 2];
            ++count;
        }
    }
    return sum / count;
}

TEST(OpenCLSimpleDebayer, InterpolatesSingleBayerWithinEachStripeEvenOneOfTwoRows)
{
    const Picture mosaic = noisyMosaic(VideoFormat::SingleBayerU16);
    // The reference counts output rows, two for each plane row, so the chain's stripes of 4 are
    // stripes of 8 here.
    const Picture expected = normalised([&](uint32_t p, int x, int y) { return interpolate(mosaic, 8, p, x, y); });
    for (const auto& [fullThreads, localSize] : {std::pair{true, 0u}, {false, 0u}, {true, 64u}, {false, 64u}}) {
        // Windows onto whole frames on both sides, so that the offsets matter.
        TestChain chain(mosaic, {.stripeRows = 4,
                                 .inputType = BufferType::ClBuffer,
                                 .outputType = BufferType::ClBuffer,
                                 .copyInput = false});
        chain.add("D", createSimpleDebayer(), BufferType::ClBuffer,
                  SimpleDebayerParam{fullThreads, localSize, 0, kBlack, kWhite});
        SCOPED_TRACE(testing::Message() << fullThreads << " " << localSize);
        expectNormalised(BufferType::ClBuffer, chain.run(mosaic), expected);
    }
}

TEST(OpenCLSimpleDebayer, RefusesWhatItsPathsCannotDo)
{
    // The chain is initialised but not run, so a refusal must come from the format and the
    // parameters alone.
    const auto initialize = [](VideoFormat format, BufferType type, const SimpleDebayerParam& param) {
        TestChain chain(noisyMosaic(format));
        chain.add("D", createSimpleDebayer(), type, param);
        return chain.initialize();
    };
    constexpr auto kDouble = VideoFormat::DoubleBayerU16;
    constexpr auto kRefused = ModuleStatus::InvalidParameter;
    EXPECT_EQ(initialize(kDouble, BufferType::ClBuffer, {false, 0, 0, kBlack, kWhite}), kRefused);
    EXPECT_EQ(initialize(kDouble, BufferType::ClBuffer, {true, 1u << 20, 0, kBlack, kWhite}), kRefused);
    // Equal levels would make the divisor of the normalisation zero.
    EXPECT_EQ(initialize(kDouble, BufferType::Host, {true, 0, 0, kBlack, kBlack}), kRefused);
    EXPECT_EQ(initialize(VideoFormat::SingleBayerU16, BufferType::Host, {true, 0, 0, kBlack, kWhite}), kRefused);
    EXPECT_EQ(initialize(VideoFormat::RgbU16, BufferType::ClBuffer, {true, 0, 0, kBlack, kWhite}),
              ModuleStatus::ClError);
}

TEST(OpenCLSimpleHfrDebayer, DoublesEverySampleOnEitherPath)
{
    // The HFR mosaic takes its plane sizes from a single Bayer one: 9 rows in each plane, and half
    // the width outside green.
    VideoBufferDesc shape = Picture(VideoFormat::SingleBayerU16, kWidth, kHeight).desc();
    shape.format = VideoFormat::HfrBayerU16;
    const Picture mosaic = Picture(shape).fillWithNoise<uint16_t>(0, 65536);
    const Picture expected = normalised([&](uint32_t p, uint32_t x, uint32_t y) {
        // Rows double in every plane, but columns only outside green. The output pixel at x = 5, y
        // = 7 reads row 3 throughout, at column 5 in green and column 2 in the others.
        return mosaic.row<uint16_t>(p, y / 2)[p == kGreenPlane ? x : x / 2];
    });
    for (const BufferType type : {BufferType::Host, BufferType::ClBuffer}) {
        const ChainOptions options{.stripeRows = 4, .inputType = type, .outputType = type, .copyInput = false};
        TestChain chain(mosaic, options), refused(mosaic, options);
        chain.add("D", createSimpleHfrDebayer(), type, DebayerModuleParam{.black = kBlack, .white = kWhite});
        const ClSpy spy;
        const Picture first = chain.run(mosaic);
        expectNormalised(type, first, expected);
        EXPECT_EQ(chain.run(mosaic), first);
        // Nine plane rows in stripes of 4 take three launches, and the chain has run twice.
        EXPECT_EQ(spy.launches("kernel_hfr_debayer"), type == BufferType::Host ? 0u : 6u);

        refused.add("D", createSimpleHfrDebayer(), type, DebayerModuleParam{.black = kBlack, .white = kBlack});
        EXPECT_EQ(refused.initialize(), ModuleStatus::InvalidParameter);
    }
}

} // namespace
} // namespace talvo_plexa::test
