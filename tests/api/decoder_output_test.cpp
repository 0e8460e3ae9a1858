/*
 * Compares the decoder output that a host gets through the public interface with the planes that
 * come with each encoded frame. One parameterised case encodes a clip per bitstream type, finds
 * the group from the bytes, rebuilds the type from group and size, and checks the mosaic byte for
 * byte. The other cases cover the mirrored margins of the coded size, a host's recovery after a
 * truncated frame, and two hosts that share a type but not a clip size.
 */
#include "control/bitstream_format.h"
#include "tests/api/host.h"
#include "tests/decoder/decoder_rig.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

/// A clip as its metadata describes it. That of YT41 is one of many.
ImageSizeInfo clipSize(uint32_t type)
{
    if (type == YT41_ZELT_BITSTREAM)
        return {1018, 562, 1000, 560};
    const BitstreamFormat format(type);
    return {format.getRawWidth(), format.getRawHeight(), format.getActiveWidth(), format.getActiveHeight()};
}

class EveryType : public testing::TestWithParam<uint32_t> {};

INSTANTIATE_TEST_SUITE_P(DecoderOutput, EveryType,
                         testing::Values(0, 1, 16, 17, 32, 33, 48, 49, 64, 65, 80, 81, 96, 97, 112, 113, 117, 129, 145,
                                         161, 177, 193, 209, 241, 257, 273, 289, 305, 321, 337, 353, 369, 385, 401, 417,
                                         513, 529, 545, 561, 577, 593, 609, 625, 626, 627, 628, 769, 61440, 61441),
                         testing::PrintToStringParamName());

TEST_P(EveryType, GivesTheExactMosaic)
{
    const uint32_t type = GetParam();
    const ImageSizeInfo size = clipSize(type);
    // Outside GRELL the version alternates with every 16 types, so the list covers both: 16 / 16 %
    // 2 is 1 and gives version 2, while 32 / 16 % 2 is 0 and gives version 1.
    const uint32_t zeltVersion = BitstreamFormat(type).isGRELL() ? 1 : 1 + type / 16 % 2;
    EncodedFrame frame = encodeSteps({type, size.width, size.height, zeltVersion});
    // The expected planes are decoded again with hfrSelect off, since that is the form the host's
    // mosaic is compared with.
    if (type == KA9RAW_BITSTREAM_HFR) {
        DecoderParam widened = decoderParam(frame);
        widened.hfrSelect = false;
        frame.planes = DecoderRig(widened).decode(frame.bytes);
    }

    BITSTREAM_GROUP group;
    const auto frameSize = static_cast<uint32_t>(frame.bytes.size());
    ASSERT_EQ(makeHandle<TalvoPlexa>()->getBitstreamGroup(frame.bytes.data(), frameSize, &group), RESULT_OK);
    BitstreamFormat format;
    // The request below names only a group and a size, so together they must lead back to the
    // encoded type.
    format.setGroupAndSize(group, size);
    ASSERT_EQ(format.getType(), type);

    const Picture mosaic = Developer(decoderOutputRequest(group, size)).develop(frame.bytes);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // The layouts must agree first, because the comparison below takes its length from the
        // mosaic alone.
        ASSERT_EQ(mosaic.desc().plane[p], frame.planes.desc().plane[p]);
        EXPECT_EQ(std::memcmp(mosaic.bytes(p).data(), frame.planes.bytes(p).data(), mosaic.bytes(p).size()), 0);
    }

    // A development asks for the coded size, which must hold what the decoder makes of each level.
    for (uint32_t level = 0; level <= (format.is2K() || format.isGRELLHd() ? 3 : 4); ++level) {
        const DecoderParam param = decoderParam(frame.format, level, format.getWidth(level), format.getHeight(level));
        const CommonParam common = commonParam(param);
        ModuleOutputInfo info;
        EXPECT_EQ(createQMTCDecoder()->getOutputInfo(&common, &param, &info), ModuleStatus::Ok) << "level " << level;
    }
}

TEST(DecoderOutput, TheCodedSizeHasMirroredMargins)
{
    const EncodedFrame frame = encodePatchwork({PLW_ZELT_BITSTREAM_1_9K_16_9});
    DevelopRequest request = decoderOutputRequest(BITSTREAM_WD, clipSize(frame.format.type));
    request.control.process_mode = PROCESS_MODE_DECODER_OUTPUT_SHORT | PROCESS_MODE_CODED_SIZE;
    const Picture mosaic = Developer(request).develop(frame.bytes);

    ASSERT_EQ(mosaic.width(1), 1952u);
    ASSERT_EQ(mosaic.height(1), 552u);
    // The margin is 8 columns and 2 rows on each side, and it repeats the edge: rows 1 and 0
    // mirror decoded rows 0 and 1, and column 0 mirrors decoded column 7. Decoded row 298 lands on
    // 300.
    for (const auto& [row, decodedRow] : {std::pair{0, 1}, {1, 0}, {2, 0}, {300, 298}, {550, 547}, {551, 546}}) {
        const uint16_t* decoded = frame.planes.row<uint16_t>(1, decodedRow);
        EXPECT_TRUE(std::equal(decoded, decoded + 1936, mosaic.row<uint16_t>(1, row) + 8)) << "row " << row;
        EXPECT_EQ(mosaic.row<uint16_t>(1, row)[0], decoded[7]);
    }
}

TEST(DecoderOutput, AHeaderAloneFailsAlsoAfterAGoodFrame)
{
    const std::vector<uint8_t> frame = readTestData("kb7_raw_2k.frame");
    Developer host(decoderOutputRequest(BITSTREAM_KB7_RAW, k2KSize));
    Picture output = host.develop(frame);
    // Copied before the failing run, which is handed `output` to write to.
    const Picture expected = output;
    EXPECT_EQ(host.outcome(host.run(Picture(std::span(frame).first(16)), output)), "-4 Decoder: Invalid codestream.");
    EXPECT_EQ(host.develop(frame), expected);
}

TEST(DecoderOutput, ClipsOfOneTypeKeepTheirOwnOddSizes)
{
    const EncodedFrame small = encodeNoisy(yt41(16, 16)), odd = encodePatchwork(yt41(75, 67));
    Developer first(decoderOutputRequest(BITSTREAM_YT41, {16, 16, 16, 16}));
    Developer second(decoderOutputRequest(BITSTREAM_YT41, {75, 67, 75, 67}));
    // Both hosts exist before either develops, and the later one goes first, so a size shared by
    // type would spoil one of them.
    EXPECT_TRUE(std::ranges::equal(second.develop(odd.bytes).bytes(0), odd.planes.bytes(0)));
    EXPECT_TRUE(std::ranges::equal(first.develop(small.bytes).bytes(0), small.planes.bytes(0)));
}

} // namespace
} // namespace talvo_plexa::test
