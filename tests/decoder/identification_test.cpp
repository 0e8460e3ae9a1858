/*
 * Checks the functions that read a frame's group and type, its size at a decode level and its
 * colour matrix straight from the bytes, with no decoder involved. Headers are put together by
 * hand, and the encoder supplies the frames that store a matrix. Group, type and size functions
 * return 1 for failure, but leave different outputs behind: group and type stay as they were,
 * while the size becomes 0.
 */
#include "decoder/identification.h"
#include "tests/encoder/encoder.h"

#include <gmock/gmock.h>

#include <cstring>

namespace talvo_plexa::test {
namespace {

// Put into outputs before a call, so that a refusal that writes to them shows.
constexpr uint32_t kUntouched = 12345;

// Builds the 16 bytes of a picture header: four of the tag, then six big-endian words of 16 bits.
// Version 2 becomes 0x2000, that is the bytes 0x20 and 0x00. The tag needs at least four
// characters.
std::vector<uint8_t> header(const char* tag, uint32_t version, uint32_t width, uint32_t height, uint32_t components)
{
    std::vector<uint8_t> bytes(tag, tag + 4);
    for (const uint32_t word : {version << 12, 0u, width, height, 0x3D00u, components})
        bytes.insert(bytes.end(), {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
    return bytes;
}

TEST(Identification, TellsGroupAndTypeFromThePictureHeader)
{
    // Being the same as kUntouched, it stands for both a failed call and an output left alone.
    constexpr uint32_t kNo = kUntouched;
    const struct {
        const char* tag;
        uint32_t version, width, height, group, type, components = 0x6E00;
    } cases[] = {
        {"QDFa", 0, 2080, 1, 2, 17},         {"QDFa", 0, 2081, 1, 2, 16},       {"QDFa", 2, 4128, 1096, 3, 64},
        {"QDFa", 3, 4128, 1096, kNo, kNo},   {"QDFb", 0, 4128, 1096, 4, 32},    {"QDFb", 1, 2064, 548, 5, 81},
        {"QDFc", 0, 2064, 548, 6, 49},       {"QDFc", 1, 2064, 548, kNo, kNo},  {"QDFd", 1, 1936, 548, 61440, 61441},
        {"QDFd", 0, 3872, 1096, kNo, kNo},   {"QDFd", 2, 3872, 1096, kNo, kNo}, {"QDFe", 0, 4128, 1096, 7, 96},
        {"QDFe", 0, 4128, 874, 7, kNo},      {"QDFe", 1, 4128, 1096, 8, 97},    {"QDFe", 2, 6080, 1612, 8, 193},
        {"QDFe", 1, 6080, 1838, 8, kNo},     {"QDFf", 1, 5824, 1544, 9, 257},   {"QDFf", 2, 8256, 2192, 9, 305},
        {"QDFf", 1, 8664, 2290, 9, 401},     {"QDFf", 0, 8664, 2290, kNo, kNo}, {"QDFg", 1, 1936, 548, 10, 628},
        {"QDFh", 1, 7, 9, 11, 769},          {"QDFh", 0, 7, 9, kNo, kNo},       {"QDFi", 0, 4160, 2204, 0, 0, 0x6FA0},
        {"qdfa", 0, 4160, 1102, 1, 1},       {"----", 1, 4160, 1102, kNo, kNo}, {"----", 0, 1, 1, kNo, kNo, 0x6D50},
        {"----", 0, 1, 1, kNo, kNo, 0x4E00},
    };
    // Group and type are expected separately, since a known group can come with a size that has no
    // type, as in group 7 at 874 rows. Widths 2080 and 2081 lie on either side of a limit between
    // types 17 and 16.
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.tag << " version " << each.version << ", " << each.width << " wide");
        const std::vector<uint8_t> frame = header(each.tag, each.version, each.width, each.height, each.components);
        uint32_t group = kUntouched, type = kUntouched;
        EXPECT_EQ(detectBitstreamGroup(frame.data(), 15, &group), 1u);
        EXPECT_EQ(detectBitstreamType(nullptr, 16, &type), 1u);
        EXPECT_EQ(detectBitstreamGroup(frame.data(), 16, &group), each.group == kNo);
        EXPECT_EQ(detectBitstreamType(frame.data(), 16, &type), each.type == kNo);
        EXPECT_EQ(group, each.group);
        EXPECT_EQ(type, each.type);
    }
}

TEST(Identification, AddsUpTheLayersThatALevelNeeds)
{
    // A result of 1 must go with a size of 0, and a result of 0 with any other. As the start value
    // is not zero, a failure that leaves it in place is caught as well.
    const auto sizeAt = [](const std::vector<uint8_t>& frame, uint32_t level) {
        uint32_t bytes = kUntouched;
        const uint32_t result = calcBitstreamSize(frame.data(), level, &bytes);
        EXPECT_EQ(result, bytes == 0);
        return bytes;
    };
    std::vector<uint8_t> frame = header("none", 2, 0, 0, 0);
    // Five layer sizes of three bytes each, big-endian and in units of 16 bytes: 1, 2, 0x100,
    // 0x10000 and 0xFFFFFF. Level 4 needs the first alone, level 2 the first three, hence 0x103,
    // and level 0 all five. Another 128 bytes are added at each level.
    frame.insert(frame.end(), {0, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0, 0, 255, 255, 255});
    frame.resize(kLayerTableEndBytes);

    EXPECT_EQ(sizeAt(frame, 5), 0u);
    EXPECT_EQ(sizeAt(frame, 4), 128u + 16);
    EXPECT_EQ(sizeAt(frame, 2), 128u + 16 * 0x103);
    EXPECT_EQ(sizeAt(frame, 0), 128u + 16 * (0x10103 + 0xFFFFFF));
    // Each value damages a fresh copy, and level 4 is one that the intact frame passes. Byte 4
    // turns the version from 2 into 0 or 3.
    for (const auto& [offset, value] : {std::pair{4, 0x00}, {4, 0x30}, {48, 5}, {112, 5}}) {
        std::vector<uint8_t> refused = frame;
        refused[offset] = static_cast<uint8_t>(value);
        EXPECT_EQ(sizeAt(refused, 4), 0u) << "byte " << offset;
    }
}

TEST(Identification, ReadsTheHeaderMatrix)
{
    using Matrix = std::array<float, 9>;
    constexpr Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const auto matrixOf = [](const std::vector<uint8_t>& frame) {
        // Left uninitialised, so getHeaderMatrix has to write all nine elements.
        Matrix matrix;
        getHeaderMatrix(frame.data(), matrix.data());
        return matrix;
    };

    FrameFormat format = yt41(2, 16);
    // Compared as bytes because -0.0 equals 0.0 as a float, so == would let a negated zero term
    // pass.
    const Matrix withoutTerms = matrixOf(encodeNoisy(format).bytes);
    EXPECT_EQ(std::memcmp(&withoutTerms, &kIdentity, sizeof kIdentity), 0) << "matrices are compared bit for bit";
    EXPECT_EQ(matrixOf(header("QDFa", 0, 0, 0, 0)), kIdentity);

    // Each term is an element off the diagonal, negated and in 1024ths, and the diagonal makes its
    // row add up to 1. The terms 1024 and 512 give -1 and -0.5, so the first element is 1 + 1 +
    // 0.5 = 2.5.
    format.matrixTerms = {1024, 512, -256, 128, -2048, -1024};
    EXPECT_THAT(matrixOf(encodeNoisy(format).bytes),
                testing::ElementsAre(2.5, -1, -0.5, 0.25, 0.875, -0.125, 2, 1, -2));
}

} // namespace
} // namespace talvo_plexa::test
