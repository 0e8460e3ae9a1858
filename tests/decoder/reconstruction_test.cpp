// Whether the right samples come out.
#include "decoder/decoder_profile.h"
#include "decoder/entropy/line_decoder.h"
#include "decoder/identification.h"
#include "decoder/qmtc3/output_curve.h"
#include "decoder/qmtc3x/output_curve.h"
#include "decoder/raw/high_frame_rate.h"
#include "decoder/wavelet/output.h"
#include "tests/decoder/decoder_rig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <sstream>

namespace talvo_plexa::test {
namespace {

// The constants carry a type alone; the tests supply width, height and level through sized().
constexpr FrameFormat kKa9{KA9RAW_BITSTREAM}, kHfr{KA9RAW_BITSTREAM_HFR}, kSingleBayerRaw{KB7RAW_BITSTREAM};

// The format comes in by value, so the caller's constant stays as it is, and type and version pass
// through unchanged.
FrameFormat sized(FrameFormat format, uint32_t width, uint32_t height, uint32_t level = 0)
{
    format.width = width;
    format.height = height;
    format.planesLevel = level;
    return format;
}

/// One format for each way in which a frame is coded.
std::vector<FrameFormat> generations(uint32_t width, uint32_t height, uint32_t level = 0)
{
    // The zero sizes passed to yt41 are placeholders, since the loop below sets width, height and
    // level on each entry.
    std::vector<FrameFormat> formats = {kKa9, kHfr, kSingleBayerRaw, yt41(0, 0, 1), yt41(0, 0, 2)};
    for (FrameFormat& format : formats)
        format = sized(format, width, height, level);
    return formats;
}

std::string describe(const FrameFormat& format)
{
    return (testing::Message() << "type " << format.type << " version " << format.zeltVersion << ", " << format.width
                               << " x " << format.height << ", level " << format.planesLevel)
        .GetString();
}

// Runs each TEST_P below once per instruction set. The limit is a member, so it is in force before
// SetUp looks at the selected kernels and lasts until the fixture is destroyed after the test
// body.
class BackEnd : public testing::TestWithParam<InstructionSet> {
protected:
    void SetUp() override
    {
        const std::map<InstructionSet, GroupDecoding> expected = {{InstructionSet::Scalar, GroupDecoding::Portable},
                                                                  {InstructionSet::Sse2, GroupDecoding::Sse2},
                                                                  {InstructionSet::Ssse3, GroupDecoding::Ssse3},
                                                                  {InstructionSet::Sse41, GroupDecoding::Ssse3Popcnt}};
        // A host that ends up with another back end than the parameter asks for fails here, so a
        // test cannot pass by quietly running narrower code.
        ASSERT_EQ(LineDecoder().backEnd(), expected.at(GetParam()));

        // Relies on the enumerators being in ascending order: Sse41 with a widest of Ssse3 gives
        // Ssse3, and Scalar stays Scalar.
        const auto upTo = [](InstructionSet widest) { return std::min(GetParam(), widest); };
        ASSERT_EQ(LiftingKernels<int16_t>::select().instructionSet, upTo(InstructionSet::Ssse3));
        ASSERT_EQ(LiftingKernels<int32_t>::select().instructionSet, upTo(InstructionSet::Ssse3));
        ASSERT_EQ(ZeltOutputKernels<int16_t>::select().instructionSet, upTo(InstructionSet::Ssse3));
        ASSERT_EQ(ZeltOutputKernels<int32_t>::select().instructionSet, upTo(InstructionSet::Ssse3));
        ASSERT_EQ(WideningKernels::select().instructionSet, upTo(InstructionSet::Sse2));
        // Not a plain minimum: Ssse3 drops back to Sse2 here, while Sse41 is expected as itself.
        ASSERT_EQ(RawOutputKernels::select().instructionSet,
                  GetParam() == InstructionSet::Ssse3 ? InstructionSet::Sse2 : GetParam());
    }

private:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam may be used in a
    // member initialiser.
    InstructionSetLimit limit_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Decoder, BackEnd,
                         testing::Values(InstructionSet::Scalar, InstructionSet::Sse2, InstructionSet::Ssse3,
                                         InstructionSet::Sse41),
                         testing::PrintToStringParamName());

TEST_P(BackEnd, MatchesTheConformanceChecksumsAtEveryLevel)
{
    const std::map<std::string, FrameFormat> formats = {{"kb7_raw_2k", {17, 2064, 1096}},
                                                        {"ka9_raw", {0, 4160, 2204}},
                                                        {"kb7_zelt_2k", {65, 2064, 1096}},
                                                        {"yt41_v1_544x300", {769, 544, 300}}};
    const std::vector<uint8_t> text = readTestData("expected.tsv");
    std::istringstream table(std::string(text.begin(), text.end()));
    std::string name;
    // The heading row is read into name just to skip it; the loop overwrites it.
    std::getline(table, name);

    Picture planes;
    int checked = 0;
    // std::hex sticks to the stream, so std::dec has to come back before the numbers of the next
    // row. type is read to step over its column. The loop ends at the first field that cannot be
    // read, be it the end of the table or a malformed row.
    for (uint32_t type, level, plane, width, height, crc;
         table >> name >> std::dec >> type >> level >> plane >> width >> height >> std::hex >> crc; ++checked) {
        SCOPED_TRACE(testing::Message() << name << ", level " << level << ", plane " << plane);
        // The picture is decoded on its plane 0 row and kept for the rows that follow, so the
        // table has to give plane 0 first for each name and level.
        if (plane == 0) {
            const FrameFormat& format = formats.at(name);
            // A row holds the size of a plane. Above level 0 the size of plane 0 serves as the
            // size to decode to; at level 0 the picture's own size is taken instead.
            DecoderRig rig(level == 0 ? decoderParam(format, 0, format.width, format.height)
                                      : decoderParam(format, level, width, height));
            planes = rig.decode(readTestData((name + ".frame").c_str()));
        }
        EXPECT_EQ(planes.width(plane), width);
        EXPECT_EQ(crc32(planes.bytes(plane)), crc);
    }
    // Catches a table that is cut short or broken midway, which would otherwise just end the loop
    // early and pass.
    EXPECT_EQ(checked, 54);
}

TEST_P(BackEnd, MatchesTheVersion2ConformancePlanes)
{
    const std::vector<uint8_t> stored = readTestData("yt41_v2_288x176.planes");
    Picture expected(VideoFormat::SingleBayerU16, 288, 176);
    auto next = stored.begin();
    // The planes lie one behind the other in the file. The step expression moves past the plane
    // just copied and leaves p at the next one.
    for (uint32_t p = 0; p < kMaxPlanes; next += std::ssize(expected.bytes(p++)))
        std::copy_n(next, expected.bytes(p).size(), expected.bytes(p).begin());

    DecoderRig rig(decoderParam(yt41(288, 176), 0, 288, 176));
    EXPECT_LE(maxDifference<uint16_t>(rig.decode(readTestData("yt41_v2_288x176.frame")), expected), 4);
}

TEST_P(BackEnd, GivesTheSameForEveryThreadCountAndStripeHeight)
{
    for (uint32_t level = 0; level <= 4; ++level) {
        for (const FrameFormat& format : generations(1338, 150, level)) {
            const EncodedFrame frame = encodePatchwork(format);
            // The pairs decode the same bytes, so a difference can come only from how the work is
            // shared out or how many lines a call delivers.
            for (const auto& [threads, lines] : {std::pair{1, 16}, {3, 32}, {8, 128}, {40, 64}}) {
                DecoderParam param = decoderParam(frame);
                param.threads = threads;
                param.linesPerCall = lines;
                EXPECT_EQ(DecoderRig(param).decode(frame.bytes), frame.planes)
                    << describe(format) << ", " << threads << " threads";
            }
        }
    }
}

TEST_P(BackEnd, AppliesGainsAboutTheBlackLevel)
{
    std::vector<FrameFormat> formats = generations(142, 40);
    for (const uint32_t version : {1, 2})
        formats.push_back(sized(yt41(0, 0, version), 142, 40, 1));
    for (const FrameFormat& format : formats) {
        const EncodedFrame frame = encodePatchwork(format);
        DecoderParam param = decoderParam(frame);
        param.blackLevel = 601;
        param.gainR = 2.5f; // Clips at both ends, and gives ties.
        param.gainG = 1.25f;
        param.gainB = 0.375f;
        DecoderRig rig(param);
        EXPECT_EQ(rig.decode(frame.bytes), frame.planes) << "the gains are not valid yet";

        param.gainsValid = true;
        // The gains reach the running decoder through setParam, without a new rig, so a change
        // between two frames has to take effect.
        ASSERT_EQ(rig->setParam(&param), ModuleStatus::Ok);
        const PerPlane<double> gains = {param.gainR, param.gainG, param.gainB};
        Picture expected = frame.planes;
        // nearbyint rounds ties to even: red 602 gives 1 * 2.5 + 601 = 603.5, hence 604. Red 0
        // gives -901.5 and clips to 0, and red 65535 gives 162936 and clips to 65535.
        expected.fill<uint16_t>([&](uint32_t p, uint32_t x, uint32_t y) {
            return std::clamp(std::nearbyint((frame.planes.row<uint16_t>(p, y)[x] - 601) * gains[p] + 601), 0.0,
                              65535.0);
        });
        EXPECT_EQ(rig.decode(frame.bytes), expected) << describe(format);

        param.gainR = NAN;
        param.gainB = INFINITY;
        rig->setParam(&param);
        // A NaN gain has to end as 0, not as whatever a bare conversion to an integer would give.
        EXPECT_EQ(rig.decode(frame.bytes).row<uint16_t>(0, 0)[0], 0);
    }
}

/// The edge-directed interpolation between two rows, on samples centred on 0.
double interpolateGreen(const uint16_t* above, const uint16_t* below, int x, int width)
{
    const auto a = [&](int i) { return above[x + i] - 32768.0; };
    const auto b = [&](int i) { return below[x + i] - 32768.0; };
    // The window below reaches two columns to either side, so the outer two columns take the plain
    // mean, with halves rounded up.
    if (x < 2 || x >= width - 2)
        return (above[x] + below[x] + 1) / 2;

    // Sums of squared differences over three neighbouring positions: v straight down, h along both
    // rows, d1 and d2 along the two diagonals. A small sum means that the samples agree in that
    // direction, and earns it a larger weight.
    double v = 0, h = 0, d1 = 0, d2 = 0;
    for (int i = -1; i <= 1; ++i) {
        v += std::pow(a(i) - b(i), 2);
        h += (std::pow(a(i - 1) - a(i + 1), 2) + std::pow(b(i - 1) - b(i + 1), 2)) / 2;
        d1 += std::pow(a(i + 1) - b(i - 1), 2);
        d2 += std::pow(a(i - 1) - b(i + 1), 2);
    }
    // t is the horizontal share of the change, from 0 to just under 1. As it grows, the vertical
    // factor rises from 0 towards 10 and the diagonal ones fall from 5 towards 1. eps keeps the
    // divisions defined on a flat area, where the sums are 0 and the diagonals alone give back the
    // flat value.
    const double eps = FLT_EPSILON, t = h / (h + v + eps);
    const double wV = 10 * t / (v + eps), w1 = (5 - 4 * t) / (d1 + eps), w2 = (5 - 4 * t) / (d2 + eps);
    const double sum = w1 * (a(1) + b(-1)) + wV * (a(0) + b(0)) + w2 * (a(-1) + b(1));
    // The weighted mean is at least -32768, which truncates to -32767 after the half is added, so
    // no lower clamp is needed.
    return std::min(std::trunc(0.5 * sum / (wV + w1 + w2) + 0.5) + 32768, 65535.0);
}

TEST_P(BackEnd, WidensTheHighFrameRateMosaic)
{
    constexpr int kWidth = 566, kRows = 43;
    const EncodedFrame frame = encodePatchwork(sized(kHfr, kWidth, 2 * kRows));
    const Picture& coded = frame.planes;

    Picture expected(VideoFormat::DoubleBayerU16, kWidth, 2 * kRows);
    expected.fill<uint16_t>([&](uint32_t p, int x, int y) -> double {
        const auto row = [&](int k) { return coded.row<uint16_t>(p, k); };
        // Even rows are the coded ones, and odd rows lie between two of them. Row 85, the last,
        // has no coded row below it and uses rows 42 and 41 instead.
        if (p == 1)
            return y % 2 == 0 ? row(y / 2)[x]
                              : interpolateGreen(row(y / 2), row(y + 1 < 2 * kRows ? y / 2 + 1 : y / 2 - 1), x, kWidth);
        // Red sits on the even columns and blue on the odd ones; those samples are copied.
        const int own = p == 0 ? 0 : 1;
        if (x % 2 == own)
            return row(y)[x / 2];
        // The nearest coded columns on either side, held inside the plane. For blue at x = 4 they
        // are 1 and 2, which belong at x = 3 and 5; at x = 0 both are 0.
        const int left = std::max((x - 1 - own) / 2, 0), right = std::min((x + 1 - own) / 2, kWidth / 2 - 1);
        // The last row has none below it and is averaged with itself.
        const uint16_t* below = row(std::min(y + 1, kRows - 1));
        return (row(y)[left] + row(y)[right] + below[left] + below[right] + 2) / 4;
    });

    DecoderParam param = decoderParam(frame);
    param.hfrSelect = false;
    param.threads = 16;
    const Picture widened = DecoderRig(param).decode(frame.bytes);
    // Green goes through floating point and may be off by one; red and blue are integer means and
    // have to match exactly.
    EXPECT_LE(maxDifference<uint16_t>(widened, expected), 1);
    EXPECT_TRUE(std::ranges::equal(widened.bytes(0), expected.bytes(0)));
    EXPECT_TRUE(std::ranges::equal(widened.bytes(2), expected.bytes(2)));

    // Set after the first decode, so that one ran on the fixture's back end and this one runs on
    // portable code with a single thread. Both have to agree to the bit, green included.
    const InstructionSetLimit portable(InstructionSet::Scalar);
    param.threads = 1;
    EXPECT_EQ(DecoderRig(param).decode(frame.bytes), widened);
}

// The interpolation adds a half and truncates, on samples that are centred on 0.
TEST(Reconstruction, InterpolatedGreenRoundsTowardsTheMiddleOfTheRange)
{
    // 1000 is -31768 about the middle; adding a half gives -31767.5, which truncates to -31767,
    // hence 1001. 40000 is 7232, and 7232.5 truncates back to 7232. Column 16 is far enough from
    // the sides to be interpolated this way.
    for (const auto& [decoded, interpolated] : {std::pair{1000, 1001}, {40000, 40000}}) {
        const EncodedFrame frame = encodeFlat(sized(kHfr, 32, 16), 0, decoded, 0);
        DecoderParam param = decoderParam(frame);
        param.hfrSelect = false;
        const Picture widened = DecoderRig(param).decode(frame.bytes);
        EXPECT_EQ(widened.row<uint16_t>(1, 0)[16], decoded);
        EXPECT_EQ(widened.row<uint16_t>(1, 1)[16], interpolated);
    }
}

// The heights put the first row on every row of the grid that it can have, and let the look-ahead of the first stripe
// pass the end of the frame; the widths leave bands without columns.
TEST(Reconstruction, IsExactAtSmallAndOddSizes)
{
    // Width runs from 2 to 66 beside the height. The level follows from the height and goes round
    // all five: 16 gives 8 % 5 = 3, 18 gives 4, 20 gives 0.
    for (uint32_t height = 16, width = 2; height <= 80; height += 2, width += 2) {
        for (const FrameFormat& format : generations(width, height, height / 2 % 5)) {
            // The same size is tried at level 0 too, as a given height meets just one level above.
            for (const FrameFormat& each : {format, sized(format, width, height)}) {
                const EncodedFrame frame = encodePatchwork(each, height);
                EXPECT_EQ(DecoderRig(decoderParam(frame)).decode(frame.bytes), frame.planes) << describe(each);
            }
        }
    }
}

TEST(Reconstruction, MirrorsThePictureIntoItsMargins)
{
    // Green's pairs of columns stay with the red and blue between them.
    const auto mirror = [](int at, int planeSize, int decodedSize, int step = 1) {
        // Half of the surplus goes in front, rounded down to a whole step. With a step of 2 a
        // surplus of 2 puts nothing in front and both columns behind.
        at -= (planeSize - decodedSize) / 2 / step * step;
        // The edge sample itself is repeated: -1 maps to 0, and with 70 decoded columns 70 maps to
        // 69 and 71 to 68.
        return at < 0 ? -1 - at : at < decodedSize ? at : 2 * decodedSize - 1 - at;
    };
    // The bottom margin falls into the last stripe, across two, and into one of its own.
    for (const uint32_t level : {0, 1}) {
        for (const uint32_t height : {100, 112, 116, 124, 128}) {
            for (const uint32_t extra : {1, 2, 13}) {
                const EncodedFrame frame = encodePatchwork(sized(yt41(0, 0), 70, height, level));
                DecoderParam param = decoderParam(frame);
                // Asking for more than the frame holds is what creates the margins.
                param.width += extra;
                param.height += extra;
                const Picture delivered = DecoderRig(param).decode(frame.bytes);

                // Copied for its plane sizes; the fill replaces the samples.
                Picture expected = delivered;
                expected.fill<uint16_t>([&](uint32_t p, int x, int y) {
                    const int row = mirror(y, delivered.height(p), frame.planes.height(p));
                    const int column =
                        mirror(x, delivered.width(p), frame.planes.width(p), level == 0 && p == 1 ? 2 : 1);
                    return frame.planes.row<uint16_t>(p, row)[column];
                });
                EXPECT_EQ(delivered, expected) << describe(frame.format) << ", margins " << extra;
            }
        }
    }
}

TEST(Reconstruction, AReducedDecodeNeedsExactlyThePrefixThatIsAnnounced)
{
    for (uint32_t level = 0; level <= 4; ++level) {
        const EncodedFrame frame = encodePatchwork(sized(yt41(0, 0), 200, 90, level));
        uint32_t size = 0;
        // An ASSERT, because size is used right after to cut the frame.
        ASSERT_EQ(calcBitstreamSize(frame.bytes.data(), level, &size), 0u);
        const std::vector<uint8_t> prefix(frame.bytes.begin(), frame.bytes.begin() + size);

        DecoderRig rig(decoderParam(frame));
        Picture output;
        // One byte short has to be refused, and the same rig must then still decode the full
        // prefix.
        EXPECT_EQ(rig.decode(std::span(prefix).first(size - 1), output), ModuleStatus::InvalidCodestream);
        EXPECT_EQ(rig.decode(prefix), frame.planes);
    }
}

TEST(OutputCurve, HasItsTellingEntriesAndNeverFalls)
{
    const auto coarse = talvo_qmtc3_dec::outputCurve(), fine = talvo_qmtc3x_dec::outputCurve();
    // The last two codes before the plateau's start are pinned as well: 3991 is still below 65535
    // and 3992 reaches it.
    for (const auto& [code, value] : {std::pair{0, 368},
                                      {300, 488},
                                      {400, 528},
                                      {563, 606},
                                      {1000, 944},
                                      {2048, 3662},
                                      {3000, 14739},
                                      {3705, 42522},
                                      {3991, 65516},
                                      {3992, 65535},
                                      {4095, 65535}})
        EXPECT_EQ(coarse[code], value) << code;
    for (const auto& [code, value] : {std::pair{0, 368},
                                      {5956, 516},
                                      {8192, 580},
                                      {32768, 3662},
                                      {49152, 16414},
                                      {57344, 35424},
                                      {61440, 52142},
                                      {63858, 65530},
                                      {63859, 65535},
                                      {65535, 65535}})
        EXPECT_EQ(fine[code], value) << code;

    // Equal neighbours pass, as the plateau at the top needs.
    EXPECT_TRUE(std::ranges::is_sorted(coarse));
    EXPECT_TRUE(std::ranges::is_sorted(fine));
    // Sixteen fine codes span one coarse code: coarse 2048 and fine 32768 both give 3662. The last
    // index is 16 * 4095 = 65520.
    for (size_t code = 0; code < coarse.size(); ++code)
        ASSERT_NEAR(fine[16 * code], coarse[code], 1) << code;
}

} // namespace
} // namespace talvo_plexa::test
