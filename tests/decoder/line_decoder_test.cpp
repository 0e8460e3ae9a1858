/*
 * Runs the line decoder on bit strings written out by hand and on random bytes, and checks
 * samples, bit position and error status. The function pack turns digits into bytes, and decodeRow
 * decodes one row from a reader that the caller owns, so position and status carry over from row
 * to row. The written cases pin down the code itself, while the random ones hold the other back
 * ends to the portable one. The last test covers the wrapping sum of the low band.
 */
#include "decoder/entropy/line_decoder.h"

#include <gmock/gmock.h>

#include <random>
#include <string>

namespace talvo_plexa {
namespace {

using Row = std::vector<int32_t>;
using Status = BitReader::Status;

// The portable one must stay first, as BackEndsAgreeOnArbitraryBits takes it as the reference and
// skips it by position.
constexpr GroupDecoding kBackEnds[] = {GroupDecoding::Portable, GroupDecoding::Sse2, GroupDecoding::Ssse3,
                                       GroupDecoding::Ssse3Popcnt};

/// Packs the digits of `text`, and as many ones after them as make `size` bytes.
std::vector<uint8_t> pack(std::string text, size_t size = 32)
{
    std::erase(text, ' ');
    // Longer texts would be cut here, so the digits have to fit into `size` bytes.
    text.resize(8 * size, '1');
    std::vector<uint8_t> bytes(size);
    // The first digit goes into the highest bit: "10001000" becomes 0x88.
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i / 8] |= static_cast<uint8_t>((text[i] - '0') << (7 - i % 8));
    return bytes;
}

template <class Sample = int32_t>
Row decodeRow(GroupDecoding backEnd, BitReader& reader, size_t groups, const Quantiser& quantiser = {})
{
    // Filled with 77, so that a sample the decoder fails to write shows up, even in a row that
    // ends in an error.
    std::vector<Sample> row(4 * groups, 77);
    LineDecoder(backEnd).decodeGroupLine(reader, quantiser, row.data(), static_cast<int>(row.size()));
    return {row.begin(), row.end()};
}

TEST(LineDecoder, ReadsTheseBitsAndNoMore)
{
    const std::string zeros(40, '0');
    // In "10001", 10 raises the width and 001 says by 3, its two zeros plus one. Four magnitudes
    // of 3 bits follow: 000 101 000 111 are 0, 5, 0 and 7. The signs 1 and 0 then belong to the 5
    // and the 7 alone, giving -5 and 7.
    const struct {
        const char* what;
        std::string bits;
        Row row;
        Status status = Status::Ok;
    } cases[] = {
        {"one group of width 0", "0", Row(4)},
        {"a run to the end", "0 000", Row(20)},
        {"a run exactly as long as the rest", "0 001 01", Row(20)},
        {"a run beyond the end", "0 001 10", Row(20), Status::InvalidRun},
        {"lowering a width of 0", "11", Row(4)},
        {"signs only for what is not zero", "10001 000 101 000 111 10", {0, -5, 0, 7}},
        {"the width code precedes the signs", "10001 000 101 000 111 1100 01", {0, 5, 0, -7, 0, 0, 0, 0}},
        {"a group after a run", "0 1 01 11 00 00 01 10", {0, 0, 0, 0, -3, 0, 0, 1}},
        {"a width of 20 after a run", "0 1" + zeros.substr(0, 19) + "1", Row(8)},
        {"a width of 32", "10" + zeros.substr(0, 31) + "1", Row(8), Status::InvalidWidth},
    };
    for (const GroupDecoding backEnd : kBackEnds) {
        for (const auto& each : cases) {
            SCOPED_TRACE(each.what);
            const std::vector<uint8_t> bytes = pack(each.bits);
            BitReader reader(bytes);
            EXPECT_EQ(decodeRow(backEnd, reader, each.row.size() / 4), each.row);
            // The ones that pack adds must stay unread, however far ahead a back end loads.
            EXPECT_EQ(reader.position(), each.bits.size() - std::ranges::count(each.bits, ' '));
            EXPECT_EQ(reader.status(), each.status);
            // An error sticks: later rows from the same reader come out as zeros, although more
            // bits are there.
            if (!reader.ok()) {
                EXPECT_EQ(decodeRow(backEnd, reader, 2), Row(8));
            }
        }
    }
}

TEST(LineDecoder, Dequantises)
{
    const std::vector<uint8_t> bytes = pack("10001 001 010 011 100 1100 0010");
    // The bits hold 1, 2, -3 and 4. Scaling by 1.5 rounds halves to even: 1.5 gives 2, but -4.5
    // gives -4. A midpoint of n shifts by n, then adds 2^(n-1) to even values and one less to odd
    // ones, so with n = 3, 1 gives 8 + 3 = 11 and 2 gives 16 + 4 = 20. Narrow rows saturate at the
    // 16-bit limits.
    const struct {
        Quantiser quantiser;
        Row wide, narrow = wide;
    } cases[] = {
        {Quantiser::shifted(3), {8, 16, -24, 32}},
        {Quantiser::scaled(1.5f), {2, 3, -4, 6}},
        {Quantiser::midpoint(0), {1, 2, -3, 4}},
        {Quantiser::midpoint(1), {2, 5, -6, 9}},
        {Quantiser::midpoint(3), {11, 20, -27, 36}},
        {Quantiser::midpoint(14), {24575, 40960, -57343, 73728}, {24575, 32767, -32768, 32767}},
    };
    for (const GroupDecoding backEnd : kBackEnds) {
        for (const auto& each : cases) {
            BitReader first(bytes), second(bytes);
            Row wide = decodeRow<int32_t>(backEnd, first, 2, each.quantiser);
            Row narrow = decodeRow<int16_t>(backEnd, second, 2, each.quantiser);
            // Drops the second group, which is there only because its width code stands before the
            // signs of the first.
            wide.resize(4);
            narrow.resize(4);
            EXPECT_EQ(wide, each.wide);
            if (each.quantiser.factor == 0) {
                EXPECT_EQ(narrow, each.narrow);
            }
        }
    }
}

TEST(LineDecoder, AUnaryCountEndsWithTheData)
{
    // The text fills the three bytes exactly, so no added one can end the run of zeros.
    const std::vector<uint8_t> bytes = pack("01" + std::string(22, '0'), 3);
    BitReader reader(bytes, 100);
    EXPECT_EQ(decodeRow(GroupDecoding::Portable, reader, 2), Row(8));
    EXPECT_EQ(reader.status(), Status::Exhausted);
}

TEST(LineDecoder, BackEndsAgreeOnArbitraryBits)
{
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        // The size can be 0, so empty input is covered too.
        std::vector<uint8_t> bytes(random() % 300);
        // Odd rounds set a bit one time in four, which makes for longer runs of zeros and so
        // larger counts.
        std::ranges::generate(bytes, [&] { return random() & (round % 2 ? random() : 255); });
        const Quantiser quantiser = round % 3 ? Quantiser::midpoint(round % 16) : Quantiser::scaled(round % 245 + 1.5f);

        const auto decodeRows = [&](GroupDecoding backEnd) {
            BitReader reader(bytes);
            std::vector<Row> rows;
            // All rows come from one reader, so a back end that takes one bit too many goes wrong
            // in the rows that follow. Scaled quantisers occur only when round % 3 is 0, and
            // 16-bit rows only when it is 1, so the two never meet.
            for (const size_t groups : {1, 30, 7, 50, 2, 40})
                rows.push_back(round % 3 != 1 ? decodeRow<int32_t>(backEnd, reader, groups, quantiser)
                                              : decodeRow<int16_t>(backEnd, reader, groups, quantiser));
            return rows;
        };
        const std::vector<Row> expected = decodeRows(GroupDecoding::Portable);
        for (const GroupDecoding backEnd : std::span(kBackEnds).subspan(1))
            ASSERT_EQ(decodeRows(backEnd), expected) << "round " << round;
    }
}

TEST(LowBand, RunningSumWraps)
{
    // The sum wraps as a signed number of the given bits. With 15 bits, 6 + 16383 = 16389 becomes
    // 16389 - 32768 = -16379. The first sample is kept as it is, and the hostile sum must wrap in
    // 32 bits without signed overflow.
    Row twelveBits = {5, 3, -2, 16383, 1}, sixteenBits = {5, 3, 262140}, hostile = {INT32_MAX, INT32_MAX};
    integrateLowBand(twelveBits, 15);
    integrateLowBand(sixteenBits, 19);
    integrateLowBand(hostile, 19);
    EXPECT_THAT(twelveBits, testing::ElementsAre(5, 8, 6, -16379, -16378));
    EXPECT_THAT(sixteenBits, testing::ElementsAre(5, 8, -262140));
    EXPECT_THAT(hostile, testing::ElementsAre(INT32_MAX, -2));
}

} // namespace
} // namespace talvo_plexa
