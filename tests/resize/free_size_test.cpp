/*
 * Runs the box filter, the conversion to packed float pixels and the bicubic in test chains, and
 * compares their output with plain models, with pinned checksums or with other runs of the same
 * chain. Most tests run once on the host and once on an OpenCL device, where the fixture's spy
 * proves that the kernels were really launched. A test builds its chain for a picture of the right
 * shape, may run several frames through it, and varies stripe height, threads and lines per chunk,
 * which must not change a bit. The last tests check which inputs the modules refuse, and with what
 * text.
 */
#include "pipeline/delay.h"
#include "resize/bicubic.h"
#include "resize/bicubic_geometry.h"
#include "resize/box_filter.h"
#include "resize/to_rgba_float.h"
#include "tests/resize/keys_model.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

#include <bit>

namespace talvo_plexa::test {
namespace {

using enum BufferType;
using enum VideoFormat;

// Float samples that go below 0 and above 1, so a module that clamped would be found out. Another
// seed gives another frame of the same shape.
Picture noise(uint32_t width, uint32_t height, uint32_t seed = 0)
{
    return Picture(RgbF32, width, height).fillWithNoise<float>(-0.25, 1.25, seed);
}

// A bicubic job: the rectangle `from` of the source is drawn into the rectangle `to` of the
// destination. Either may be fractional, and `from` may reach beyond its frame; destination pixels
// outside `to` are bars.
struct Placement {
    const char* name;
    uint32_t srcWidth, srcHeight;
    FloatRect from;
    uint32_t dstWidth, dstHeight;
    FloatRect to;

    // The list is positional and must follow the members of BicubicParam. Each rectangle goes in
    // twice, rounded and exact. The first value, -0.5, is the coefficient of Keys' cubic, the same
    // curve the model uses.
    BicubicParam param(uint32_t threads = 1) const
    {
        return {-0.5f, srcWidth, srcHeight, roundRect(from), from, dstWidth, dstHeight, roundRect(to), to, threads, 4};
    }

    /// The largest magnitude that a source position may have.
    double extent() const
    {
        // Edges can be negative, hence the magnitudes: a rectangle {-2.5, -3, 35, 26.5} ends at
        // 32.5 and 23.5, so its extent is 32.5. The device's tolerance is derived from this.
        return std::max(
            {std::fabs(from.x), std::fabs(from.y), std::fabs(from.x + from.width), std::fabs(from.y + from.height)});
    }
};

/// The bicubic takes a destination even while it drops the source's last stripes, so it cannot end a chain.
/// On the device the download follows it.
void addLastStage(TestChain& chain, BufferType type)
{
    if (type == Host)
        chain.add("Copy", createDelay(), type, DelayParam{.threads = 1});
}

// The spy is a member, so it counts from before a test builds its first chain until the test ends,
// over all chains of that test.
class FreeSize : public testing::TestWithParam<BufferType> {
protected:
    // Adds conversion, bicubic and last stage. The levels matter for 16-bit input only, and float
    // tests leave them at 0. `type` can be given so that a device test can also build the host's
    // chain.
    static void addRescaler(TestChain& chain, const BicubicParam& param, uint32_t black = 0, uint32_t white = 0,
                            BufferType type = GetParam())
    {
        // On a device the image holds the columns under the taps alone.
        const BufferType image = type == Host ? Host : ClImage;
        // Both modules have to agree on which columns the image holds, so the span is computed
        // from the very parameters that the bicubic gets.
        const ColumnSpan columns = image == Host ? ColumnSpan{} : getBicubicImageColumns(param);
        chain.add("ToRgbaFloat", createToRgbaFloat(), type, image,
                  ToRgbaFloatParam{black, white, param.threads, 4, columns.first, columns.count});
        chain.add("ResizerBC", createBicubic(), image, type, param);
        addLastStage(chain, type);
    }

    // Checks both ways: on a device the kernel must have run at least once, and on the host it
    // must not have run at all.
    void expectLaunched(const char* kernel) const { EXPECT_EQ(spy_.launches(kernel) != 0, GetParam() != Host); }

private:
    ClSpy spy_;
};

INSTANTIATE_TEST_SUITE_P(, FreeSize, testing::Values(Host, ClBuffer), testing::PrintToStringParamName());

TEST_P(FreeSize, BoxGivesBlockMeans)
{
    // Stripes of 32 rows: blocks that fit them, and blocks that lie across two or three of them.
    const struct {
        // With stripes of 32 rows, blocks of 16 fit; a block of 3 covers rows 30 to 32 and so
        // crosses a border; the second block of 48 covers rows 48 to 95 and so parts of two
        // stripes; one of 96 needs three stripes.
        uint32_t scaleX, scaleY, height;
    } cases[] = {{2, 2, 48}, {2, 1, 48}, {1, 4, 48}, {8, 16, 48}, {6, 2, 48}, {2, 3, 48}, {1, 48, 96}, {4, 96, 96}};
    for (const auto& [scaleX, scaleY, height] : cases) {
        SCOPED_TRACE(testing::Message() << scaleX << " x " << scaleY);
        const Picture input = noise(11 * scaleX, height);
        TestChain chain(input, {.stripeRows = 32, .outputType = GetParam()});
        chain.add("ResizerBF", createBoxFilter(), GetParam(),
                  BoxFilterParam{input.width(), height, scaleX, scaleY, 3, 4});
        // The second frame goes through the same chain with other samples, so sums left over from
        // the first would show.
        for (uint32_t frame = 0; frame < 2; ++frame) {
            const Picture next = noise(11 * scaleX, height, frame);
            EXPECT_LT(maxDifference<float>(chain.run(next), blockMeans(next, scaleX, scaleY)), 1e-6);
        }
    }
    expectLaunched("kernel_boxFilterCL");
}

/// Blocks of many rows, cut into pieces that stripes of every height split: the bits are those of one whole stripe,
/// and on the device those of the host wherever dividing by the area is exact.
TEST_P(FreeSize, BoxDependsOnNeitherStripesNorThreads)
{
    const struct {
        uint32_t scaleX, scaleY;
    } blocks[] = {{2, 96}, {3, 40},  {1, 70}, {40, 3}, {24, 20}, {4, 256},
                  {8, 64}, {64, 32}, {16, 1}, {16, 2}, {16, 16}, {16, 64}};
    // Float addition depends on its order, so equal bits mean that the order in which a block is
    // summed may depend on the place in the block alone, and not on where a stripe, chunk or
    // thread begins.
    for (const auto& [scaleX, scaleY] : blocks) {
        SCOPED_TRACE(testing::Message() << scaleX << " x " << scaleY);
        // Five blocks across, one more than a vector takes, and two rows of them.
        const Picture input = noise(5 * scaleX, 2 * scaleY, scaleX);
        const auto box = [&](BufferType type, uint32_t stripeRows, uint32_t threads, uint32_t linesPerChunk) {
            TestChain chain(input, {.stripeRows = stripeRows, .outputType = type});
            chain.add("ResizerBF", createBoxFilter(), type,
                      BoxFilterParam{input.width(), input.height(), scaleX, scaleY, threads, linesPerChunk});
            return chain.run(input);
        };
        // No block is split here: the pictures fit in one stripe of 256 rows, except that of the 4
        // x 256 blocks, each of which fills a stripe.
        const Picture whole = box(GetParam(), 256, 1, 4);
        EXPECT_LT(maxDifference<float>(whole, blockMeans(input, scaleX, scaleY)), 1e-6);
        // In stripes of 7 rows a block of 96 rows is gathered from 14 stripes. A chunk size of 0
        // is tried as well.
        for (const auto& [stripeRows, threads, linesPerChunk] :
             {std::tuple{7u, 1u, 4u}, {12u, 3u, 1u}, {20u, 2u, 4u}, {36u, 4u, 0u}, {64u, 3u, 1u}})
            EXPECT_EQ(box(GetParam(), stripeRows, threads, linesPerChunk), whole) << stripeRows << " rows";
        // Against the host a bound of 1e-6 holds for every block. The tighter one in ulps is asked
        // only where the area is a power of two, such as 8 x 64 = 512, and not for 3 x 40 = 120.
        if (GetParam() != Host) {
            const Picture host = box(Host, 256, 1, 4);
            EXPECT_LT(maxDifference<float>(host, whole), 1e-6);
            // Blocks of a power of two samples: the same sums, and quotients as exact as the device divides.
            if (std::has_single_bit(scaleX * scaleY)) {
                EXPECT_LE(maxDifferenceInUlps(whole, host), kDivisionUlps);
            }
        }
    }
    expectLaunched("kernel_boxFilterCL");
}

/// A plain float sum of a large block drifts, and noise hides it.
TEST_P(FreeSize, FlatBlocksOfManySamplesKeepTheirValue)
{
    // The blocks have 131072 or 262144 samples. A float sum of 262144 times 0.3 nears 78643, where
    // neighbouring floats are 1/128 apart, so every further 0.3 would be rounded to a multiple of
    // that.
    const struct {
        uint32_t scaleX, scaleY, stripeRows;
    } blocks[] = {{2, 65536, 256}, {1, 262144, 1024}, {65536, 2, 2}, {512, 512, 64}};
    for (const auto& [scaleX, scaleY, stripeRows] : blocks) {
        SCOPED_TRACE(testing::Message() << scaleX << " x " << scaleY);
        // The planes hold 0.3, 0.5 and 0.7, so a mix-up of planes shows too.
        const auto value = [](uint32_t plane, auto...) { return 0.3 + 0.2 * plane; };
        const Picture input = Picture(RgbF32, 5 * scaleX, scaleY).fill<float>(value);
        TestChain chain(input, {.stripeRows = stripeRows, .outputType = GetParam()});
        chain.add("ResizerBF", createBoxFilter(), GetParam(),
                  BoxFilterParam{input.width(), scaleY, scaleX, scaleY, 3, 4});
        const Picture expected = Picture(RgbF32, 5, 1).fill<float>(value);
        // Relative to values from 0.3 on.
        EXPECT_LT(maxDifference<float>(chain.run(input), expected), 0.3e-6);
    }
    expectLaunched("kernel_boxFilterCL");
}

/// A block with an infinity or a NaN gives what a plain sum gives, among blocks that keep their means: infinities at
/// either end of a block and inside it, of both signs, alone and together.
TEST_P(FreeSize, BoxKeepsInfinitiesAndNaNs)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // In blocks of 64 x 72, the first two samples are the opposite corners of one block, and their
    // infinities of both signs must give a NaN. The blocks next to it get a lone negative
    // infinity, a NaN and a positive infinity, and the fifth stays finite. In blocks of 2 x 2 each
    // sample has a block to itself.
    const struct {
        uint32_t x, y;
        float value;
    } samples[] = {{0, 0, kInfinity},    {63, 71, -kInfinity}, {101, 70, -kInfinity}, {191, 1, kNaN},
                   {200, 40, kInfinity}, {63, 143, kInfinity}, {64, 72, -kInfinity}};
    for (const auto& [scaleX, scaleY] : {std::pair{64u, 72u}, {2u, 2u}}) {
        SCOPED_TRACE(testing::Message() << scaleX << " x " << scaleY);
        Picture input = noise(320, 144);
        for (const auto& [x, y, value] : samples) {
            for (uint32_t p = 0; p < kMaxPlanes; ++p)
                input.row<float>(p, y)[x] = value;
        }
        TestChain chain(input, {.stripeRows = 32, .outputType = GetParam()});
        chain.add("ResizerBF", createBoxFilter(), GetParam(), BoxFilterParam{320, 144, scaleX, scaleY, 3, 4});
        // A NaN only where the model has one, and infinities of its signs.
        EXPECT_LT(maxDifference<float>(chain.run(input), blockMeans(input, scaleX, scaleY)), 1e-6);
    }
    expectLaunched("kernel_boxFilterCL");
}

// The weights of a pixel add up to one, so a flat source must give its own value wherever the taps
// fall. Errors of position cancel out here, which allows a far smaller tolerance than noise does.
TEST_P(FreeSize, FlatPicturesStayFlat)
{
    const Placement placements[] = {
        {"twice the size", 1024, 540, {0, 0, 1024, 540}, 2048, 1080, {0, 0, 2048, 1080}},
        {"enlargement of a part", 50, 90, {3.5f, 20.25f, 40, 45.5f}, 37, 80, {2.4f, 30.5f, 30.3f, 21}},
        {"rectangle beyond the frame", 30, 20, {-2, -3, 34, 26}, 41, 29, {0, 0, 41, 29}},
        {"reduction", 61, 100, {0, 0, 61, 100}, 41, 67, {0, 0, 41, 67}},
        {"to one pixel", 7, 40, {0, 0, 7, 40}, 1, 1, {0, 0, 1, 1}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        const Picture flat = Picture(RgbF32, p.srcWidth, p.srcHeight).fill<float>([](auto...) { return 0.5; });
        TestChain chain(flat, {.stripeRows = 16});
        addRescaler(chain, p.param(2));
        EXPECT_LT(maxDifference<float>(chain.run(flat), resizeWithKeys(flat, p.from, p.dstWidth, p.dstHeight, p.to)),
                  1e-6);
    }
    expectLaunched("kernel_bicubicCL");
}

/// Rows whose taps all lie in the frame; their pixels are as they were before the frame's edge rows repeated. The
/// host's bits are pinned; a device divides, so it gives them within what its quotients allow.
TEST_P(FreeSize, InteriorRowsKeepTheirBits)
{
    // Hashes the raw bytes of rows `first` up to but not including `end`, plane by plane, so a
    // change in the last bit of a single sample shows.
    const auto interiorChecksum = [](const Picture& picture, uint32_t first, uint32_t end) {
        std::vector<uint8_t> bytes;
        for (uint32_t p = 0; p < picture.planeCount(); ++p) {
            for (uint32_t y = first; y < end; ++y) {
                const auto* row = reinterpret_cast<const uint8_t*>(picture.row<float>(p, y));
                bytes.insert(bytes.end(), row, row + picture.lineBytes(p));
            }
        }
        return crc32(bytes);
    };
    const auto interiorRows = [](const Picture& picture, uint32_t first, uint32_t end) {
        Picture rows(RgbF32, picture.width(), end - first);
        return rows.fill<float>(
            [&](uint32_t p, uint32_t x, uint32_t y) { return picture.row<float>(p, first + y)[x]; });
    };
    // The ranges stop where a tap would leave the frame. Row 57 of the enlargement lies at 57.5 x
    // 30 / 61 - 0.5 = 27.8, so its four taps are source rows 26 to 29, the last there is; row 58
    // would need row 30. At the top, row 3 is the first that needs no row -1.
    const struct {
        Placement placement;
        uint32_t firstRow, endRow, checksum;
    } cases[] = {
        {{"enlargement", 40, 30, {0, 0, 40, 30}, 77, 61, {0, 0, 77, 61}}, 3, 58, 0x51f9cf3du},
        {{"reduction", 61, 100, {0, 0, 61, 100}, 41, 67, {0, 0, 41, 67}}, 1, 66, 0x63a19060u},
    };
    for (const auto& [p, firstRow, endRow, checksum] : cases) {
        SCOPED_TRACE(p.name);
        const Picture input = noise(p.srcWidth, p.srcHeight, 7);
        // The picture given to the chain has another seed than the one that is run, since only its
        // size and format matter for building it.
        const auto rescale = [&](BufferType type) {
            TestChain chain(noise(p.srcWidth, p.srcHeight), {.stripeRows = 16});
            addRescaler(chain, p.param(2), 0, 0, type);
            return chain.run(input);
        };
        const Picture host = rescale(Host);
        EXPECT_EQ(interiorChecksum(host, firstRow, endRow), checksum);
        if (GetParam() != Host) {
            // Beyond the device's position, the engines part by how they round the weights and their sums.
            EXPECT_LE(maxDifference<float>(interiorRows(rescale(GetParam()), firstRow, endRow),
                                           interiorRows(host, firstRow, endRow)),
                      kBicubicRoundingsApart + devicePositionAllowance(sampleRange(input), p.extent()));
        }
    }
    // A box reads nothing outside its own block, so here all 48 / scaleY rows count as interior
    // and are hashed.
    for (const auto& [scaleX, scaleY, checksum] : {std::tuple{2u, 2u, 0x7de25622u}, {8u, 16u, 0x8218f923u}}) {
        const Picture input = noise(11 * scaleX, 48, 3);
        const auto box = [&](BufferType type) {
            TestChain chain(input, {.stripeRows = 32, .outputType = type});
            chain.add("ResizerBF", createBoxFilter(), type, BoxFilterParam{input.width(), 48, scaleX, scaleY, 3, 4});
            return chain.run(input);
        };
        const Picture host = box(Host);
        EXPECT_EQ(interiorChecksum(host, 0, 48 / scaleY), checksum) << scaleX << " x " << scaleY;
        if (GetParam() != Host) {
            EXPECT_LE(maxDifferenceInUlps(box(GetParam()), host), kDivisionUlps) << scaleX << " x " << scaleY;
        }
    }
}

/// The whole free-size chain, with a box of 128 x 128: taller than most stripes, which it sums across.
TEST_P(FreeSize, ReductionDependsOnNeitherStripesNorThreadsNorDevice)
{
    const Picture input = noise(2048, 2048);
    // The box turns 2048 x 2048 into 16 x 16. For size 16 that is the result and the rescaling is
    // left out; any other size adds the conversion and the bicubic behind it.
    const auto reduce = [&](uint32_t size, uint32_t stripeRows, uint32_t threads, BufferType type) {
        const BoxFilterParam box{2048, 2048, 128, 128, threads, 4};
        const Placement rest{
            "", 16, 16, {0, 0, 16, 16}, size, size, {0, 0, static_cast<float>(size), static_cast<float>(size)}};
        TestChain chain(input, {.stripeRows = stripeRows, .overlap = type != Host && threads > 1});
        chain.add("ResizerBF", createBoxFilter(), type, box);
        if (size != 16) {
            const BufferType image = type == Host ? Host : ClImage;
            chain.add("ToRgbaFloat", createToRgbaFloat(), type, image, ToRgbaFloatParam{0, 0, threads, 4});
            chain.add("ResizerBC", createBicubic(), image, type, rest.param(threads));
            addLastStage(chain, type);
        }
        return chain.run(input);
    };

    // The model works in the same two steps as the chain, block means first and then Keys' cubic
    // on them.
    const Picture means = blockMeans(input, 128, 128);
    const Picture meansResized = resizeWithKeys(means, {0, 0, 16, 16}, 11, 11, {0, 0, 11, 11});
    for (const uint32_t size : {16u, 11u}) {
        SCOPED_TRACE(size);
        const Picture expected = size == 16 ? means : meansResized;
        const Picture first = reduce(size, 64, 1, GetParam());
        // Sums of 16384 floats.
        EXPECT_LT(maxDifference<float>(first, expected), 1e-5);
        // A block of 128 rows is gathered from eight stripes of 16, while a stripe of 512 holds
        // four rows of blocks. With 96 rows the borders of stripes and blocks mostly miss each
        // other.
        for (const auto& [stripeRows, threads] : {std::pair{16u, 3u}, {128u, 2u}, {256u, 5u}, {512u, 1u}, {96u, 4u}})
            EXPECT_EQ(reduce(size, stripeRows, threads, GetParam()), first) << stripeRows << " rows";
        if (GetParam() != Host) {
            EXPECT_LT(maxDifference<float>(first, reduce(size, 64, 1, Host)), 1e-6);
        }
    }
    expectLaunched("kernel_boxFilterCL");
    expectLaunched("kernel_bicubicCL");
}

TEST_P(FreeSize, RescalingMatchesTheKeysModel)
{
    // Some of the numbers: four columns out of 300 lie 75 apart; 1500 rows out of 34 make about 44
    // for each source row; the source from 15 to 15.5 lies in row 15, the last of the first
    // stripe; and the empty rectangle, from 14.8 to 15.2, holds no pixel centre, as these are at
    // 14.5 and 15.5.
    const Placement placements[] = {
        {"reduction", 61, 100, {0, 0, 61, 100}, 41, 67, {0, 0, 41, 67}},
        {"fractional rectangles with bars", 50, 90, {3.5f, 20.25f, 40, 45.5f}, 37, 80, {2.4f, 30.5f, 30.3f, 21}},
        {"enlargement beyond the ratio of the heights", 5, 34, {0, 0, 5, 34}, 9, 1500, {0, 0, 9, 1500}},
        {"taps beyond the margin", 9, 300, {0, 0, 9, 300}, 3, 3, {0, 0, 3, 3}},
        {"margin of several stripes", 9, 270, {0, 0, 9, 270}, 4, 8, {0, 0, 4, 8}},
        {"many tiles across", 331, 5, {0, 0, 331, 5}, 227, 4, {0, 0, 227, 4}},
        {"columns further apart than a tile", 300, 5, {0, 0, 300, 5}, 4, 4, {0, 0, 4, 4}},
        {"to one pixel", 7, 40, {0, 0, 7, 40}, 1, 1, {0, 0, 1, 1}},
        {"from one pixel", 1, 1, {0, 0, 1, 1}, 6, 50, {0, 0, 6, 50}},
        {"from less than a pixel at a stripe's end", 4, 40, {1, 15, 0.5f, 0.5f}, 6, 50, {0, 0, 6, 50}},
        {"empty rectangle", 8, 40, {0, 0, 8, 40}, 5, 30, {0, 14.8f, 5, 0.4f}},
        {"rectangle beyond the frame", 30, 20, {-2.5f, -3, 35, 26.5f}, 41, 29, {0, 0, 41, 29}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        TestChain chain(noise(p.srcWidth, p.srcHeight), {.stripeRows = 16});
        addRescaler(chain, p.param(2));
        for (uint32_t frame = 0; frame < 2; ++frame) {
            const Picture input = noise(p.srcWidth, p.srcHeight, frame);
            const Picture expected = resizeWithKeys(input, p.from, p.dstWidth, p.dstHeight, p.to);
            // The host must meet the fixed bound. A device gets an allowance on top that depends
            // on the range of the samples and on how large the source positions are.
            const double allowance =
                5e-5 + (GetParam() == Host ? 0 : devicePositionAllowance(sampleRange(input), p.extent()));
            EXPECT_LT(maxDifference<float>(chain.run(input), expected), allowance);
        }
    }
    expectLaunched("kernel_convRgbFloatToRgbaFloatCL");
    expectLaunched("kernel_bicubicCL");
}

// 200 source rows fit in the stripe of 256, so that run is the reference. In stripes of 3 rows a
// pixel's taps always come from more than one stripe. The comparison is exact, also on the device.
TEST_P(FreeSize, RescalingDependsOnNeitherThreadsNorStripes)
{
    const Placement p{"", 30, 200, {1, 2.5f, 28, 190}, 21, 150, {0, 7, 21, 133}};
    const Picture input = noise(p.srcWidth, p.srcHeight);
    const auto rescale = [&](uint32_t stripeRows, uint32_t threads) {
        TestChain chain(input, {.stripeRows = stripeRows, .overlap = GetParam() != Host && threads > 1});
        addRescaler(chain, p.param(threads));
        return chain.run(input);
    };
    const Picture whole = rescale(256, 1);
    EXPECT_EQ(rescale(64, 5), whole);
    EXPECT_EQ(rescale(3, 2), whole);
}

// The codes cover the whole 16-bit range, so with levels 512 and 4608 the values go from -512 /
// 4096 = -0.125 to about 15.9. Clamping at either end would show. The tolerance is wider than for
// float noise because the values are larger.
TEST_P(FreeSize, SixteenBitCodesAreNormalisedWithoutClamping)
{
    const Placement p{"", 23, 40, {0, 0, 23, 40}, 17, 31, {0, 0, 17, 31}};
    const Picture codes = Picture(RgbU16, 23, 40).fillWithNoise<uint16_t>(0, 65536);
    const Picture normalised = Picture(RgbF32, 23, 40).fill<float>([&](uint32_t plane, uint32_t x, uint32_t y) {
        return (codes.row<uint16_t>(plane, y)[x] - 512) / 4096.0;
    });
    TestChain chain(codes, {.stripeRows = 16, .inputType = GetParam(), .outputType = GetParam(), .copyInput = false});
    addRescaler(chain, p.param(), 512, 4608);
    EXPECT_LT(maxDifference<float>(chain.run(codes), resizeWithKeys(normalised, p.from, 17, 31, p.to)), 2e-4);
    expectLaunched("kernel_convRgbU16ToRgbaFloatCL");
}

/// On the host the bicubic reads planes itself, also the caller's, and holds the rows of earlier stripes that its taps
/// reach: across several stripes when they are short.
TEST(FreeSizeOnTheHost, PlanesGiveTheBitsOfPackedPixels)
{
    const Placement placements[] = {
        {"fractional rectangles with bars", 50, 90, {3.5f, 20.25f, 40, 45.5f}, 37, 80, {2.4f, 30.5f, 30.3f, 21}},
        {"enlargement beyond the ratio of the heights", 5, 34, {0, 0, 5, 34}, 9, 150, {0, 0, 9, 150}},
        {"taps beyond a stripe", 9, 300, {0, 0, 9, 300}, 3, 7, {0, 0, 3, 7}},
        {"many tiles across", 331, 9, {0, 0, 331, 9}, 227, 6, {0, 0, 227, 6}},
        {"rectangle beyond the frame", 30, 20, {-2.5f, -3, 35, 26.5f}, 41, 29, {0, 0, 41, 29}},
    };
    // The range of 59488 is no power of two, so normalising rounds, and both ways of doing it must
    // round alike to give the same bits.
    constexpr uint32_t kBlack = 512, kWhite = 60000;
    for (const Placement& p : placements) {
        for (const VideoFormat format : {RgbF32, RgbU16}) {
            SCOPED_TRACE(std::string(p.name) + (format == RgbU16 ? ", 16-bit" : ", float"));
            Picture input(format, p.srcWidth, p.srcHeight);
            if (format == RgbU16)
                input.fillWithNoise<uint16_t>(0, 65536);
            else
                input.fillWithNoise<float>(-0.25, 1.25);

            TestChain packing(input, {.stripeRows = 16});
            packing.add("ToRgbaFloat", createToRgbaFloat(), Host, ToRgbaFloatParam{kBlack, kWhite, 1, 4});
            packing.add("ResizerBC", createBicubic(), Host, p.param());
            addLastStage(packing, Host);
            const Picture packed = packing.run(input);

            // Each run pairs a stripe height and a thread count with the widest instruction set
            // allowed. All must give the bits of the one packed result.
            for (const auto& [stripeRows, threads, widest] : {std::tuple{1u, 1u, InstructionSet::Avx},
                                                              {3u, 2u, InstructionSet::Sse2},
                                                              {16u, 3u, InstructionSet::Avx},
                                                              {64u, 5u, InstructionSet::Sse2}}) {
                const InstructionSetLimit limit(widest);
                BicubicParam param = p.param(threads);
                param.linesPerChunk = 1;
                // The chain has no conversion stage, so the bicubic needs the levels itself to
                // normalise 16-bit planes as ToRgbaFloat does above.
                param.readsPlanes = true;
                param.black = kBlack;
                param.white = kWhite;
                TestChain chain(input, {.stripeRows = stripeRows, .copyInput = false});
                const ICoreModule* bicubic = chain.add("ResizerBC", createBicubic(), Host, param);
                addLastStage(chain, Host);
                EXPECT_EQ(chain.run(input), packed) << stripeRows << " rows";
                // Takes the narrower of the limit and what the machine has, so on one without AVX
                // the test expects SSE2 throughout.
                const bool avx = std::min(widest, bestInstructionSet()) == InstructionSet::Avx;
                EXPECT_EQ(getBicubicInstructionSet(*bicubic), avx ? InstructionSet::Avx : InstructionSet::Sse2);
            }
        }
    }
}

// `Sample` must be the sample type of `format`. The rectangles have whole coordinates and equal
// sizes, so each destination pixel is one source sample or zero, and the result can be compared
// for equality.
template <class Sample>
void expectExactCrops(VideoFormat format, BufferType type)
{
    const Placement placements[] = {
        {"inside, with bars", 31, 90, {4, 37, 20, 30}, 25, 100, {3, 45, 20, 30}},
        {"one row", 9, 40, {0, 15, 9, 1}, 9, 1, {0, 0, 9, 1}},
        {"beyond the source", 9, 20, {2, 4, 9, 20}, 9, 20, {0, 0, 9, 20}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        // The noise starts at 1, so a zero in the output can only be a bar or a place beyond the
        // source.
        const Picture input = Picture(format, p.srcWidth, p.srcHeight).fillWithNoise<Sample>(1, 60000);
        Picture expected(format, p.dstWidth, p.dstHeight);
        // The coordinates are taken as floats because the offsets may be negative on the way,
        // where unsigned numbers would wrap.
        expected.fill<Sample>([&](uint32_t plane, float x, float y) {
            const float fromX = x - p.to.x + p.from.x, fromY = y - p.to.y + p.from.y;
            // The last placement starts at column 2 and row 4 of a 9 x 20 source but is as large
            // as the source, so output columns 7 and 8 and rows 16 to 19 have no sample and stay
            // zero. The source is read only when this test has passed, never out of bounds.
            const bool inside = x >= p.to.x && x < p.to.x + p.to.width && y >= p.to.y && y < p.to.y + p.to.height &&
                                fromX < p.srcWidth && fromY < p.srcHeight;
            return inside ? input.row<Sample>(plane, fromY)[static_cast<int>(fromX)] : 0;
        });
        TestChain chain(input, {.stripeRows = 16, .inputType = type, .copyInput = false});
        chain.add("ResizerBC", createBicubic(), type, p.param(3));
        addLastStage(chain, type);
        EXPECT_EQ(chain.run(input), expected);
    }
}

TEST_P(FreeSize, CropCopiesSamplesExactly)
{
    expectExactCrops<uint16_t>(RgbU16, GetParam());
    expectExactCrops<float>(RgbF32, GetParam());
    expectLaunched("kernel_cropInt16CL");
    expectLaunched("kernel_cropFloat32CL");
}

TEST(BicubicGeometry, SizesAndSplitsATypicalReduction)
{
    const BicubicGeometry geometry(
        Placement{"", 6144, 3240, {0, 0, 6144, 3240}, 4096, 2160, {0, 0, 4096, 2160}}.param());
    EXPECT_EQ(geometry.marginRows(), 8u);
    EXPECT_EQ(geometry.maxLinesPerCall(64), 47u);
    for (const auto& [srcLines, lastRow] : {std::pair{64u, 42u}, {128u, 85u}, {192u, 128u}, {256u, 170u}}) {
        EXPECT_TRUE(geometry.isRowDue(lastRow, srcLines));
        EXPECT_FALSE(geometry.isRowDue(lastRow + 1, srcLines));
    }
}

// Returns the status number and the module's text as one string, so a test checks both at once.
// The source is a frame of 6050 x 3072, and no OpenCL resource is given, so a device type that
// gets that far is refused for want of one.
template <class Param>
std::string refusal(ModulePtr module, VideoFormat format, BufferType src, BufferType dst, const Param& param)
{
    const CommonParam common{1, src, dst, nullptr, nullptr, *describeStripes(format, src, 6050, 3072, 64)};
    const ModuleStatus status = module->initialize(&common, &param);
    return std::to_string(static_cast<int>(status)) + " " + module->getErrorMessage();
}

TEST(FreeSizeModules, RefuseWhatTheyCannotDo)
{
    // The sizes in the parameters must be those of the frame, and the scales must divide them:
    // 6050 is no multiple of 4, nor 3072 of 2048. A scale of 0 has to be caught before it is used
    // as a divisor.
    const auto box = [](VideoFormat format, BufferType type, BoxFilterParam param) {
        return refusal(createBoxFilter(), format, type, type, param);
    };
    EXPECT_EQ(box(RgbU16, Host, {6050, 3072}), "5 Src format not supported");
    EXPECT_EQ(box(RgbF32, Host, {6050, 3000}), "9 Mismatch of src width/height");
    EXPECT_EQ(box(RgbF32, ClBuffer, {6050, 3072}), "5 Invalid OpenCL resource");
    EXPECT_EQ(box(RgbF32, Host, {6050, 3072, 4, 1}), "5 scale down 4,1 have to be multiple of width 6050 height 3072");
    EXPECT_EQ(box(RgbF32, Host, {6050, 3072, 0, 1}), "5 scale down 0,1 have to be multiple of width 6050 height 3072");
    EXPECT_EQ(box(RgbF32, Host, {6050, 3072, 2, 2048}),
              "5 scale down 2,2048 have to be multiple of width 6050 height 3072");

    const auto pack = [](VideoFormat format, BufferType src, BufferType dst) {
        return refusal(createToRgbaFloat(), format, src, dst, ToRgbaFloatParam{});
    };
    EXPECT_EQ(pack(RgbF16, Host, Host), "5 Src format not supported");
    EXPECT_EQ(pack(RgbU16, ClBuffer, ClBuffer), "5 Only CL image output is supported");
    EXPECT_EQ(pack(RgbU16, Host, ClImage), "5 CPU buffer to CL is not supported");
    EXPECT_EQ(pack(RgbU16, MetalBuffer, MetalTexture), "9 Failed to init Metal processing");

    // 600 x 300 is drawn as 200 x 100, so this is no crop. Planar RgbF32, which an exact crop
    // accepts, is then refused unless the parameters set readsPlanes. A width of 1 << 28 pixels
    // would make one packed float row 2^32 bytes long.
    const auto rescale = [](VideoFormat format, BufferType dst, uint32_t srcWidth, uint32_t dstWidth) {
        const Placement p{"", srcWidth, 3072, {0, 0, 600, 300}, dstWidth, 100, {0, 0, 200, 100}};
        return refusal(createBicubic(), format, Host, dst, p.param());
    };
    EXPECT_EQ(rescale(RgbF32, Host, 6050, 200), "5 Src format not supported");
    EXPECT_EQ(rescale(RgbaF32, Host, 6000, 200), "9 Invalid src width/height");
    EXPECT_EQ(rescale(RgbaF32, ClBuffer, 6050, 200), "5 CPU buffer to CL is not supported");
    EXPECT_EQ(rescale(RgbaF32, Host, 6050, 1u << 28), "5 Invalid dst width/height");
}

// Even the same parameters are refused once the chain has run. The pipeline puts the module's name
// before its text.
TEST(FreeSizeModules, KeepTheirParameters)
{
    const Picture input = noise(8, 8);
    const BoxFilterParam param{8, 8, 2, 2};
    TestChain chain(input);
    ICoreModule* box = chain.add("ResizerBF", createBoxFilter(), Host, param);
    chain.run(input);
    EXPECT_EQ(chain.pipeline().setModuleParam(box, &param), ModuleStatus::InvalidState);
    EXPECT_EQ(chain.error(), "ResizerBF: Change param not supported");
}

} // namespace
} // namespace talvo_plexa::test
