// The ZELT decoders below the module, which turns all their errors into one.
#include "decoder/qmtc3/decoder.h"
#include "decoder/qmtc3x/decoder.h"
#include "tests/encoder/encoder.h"

#include <gmock/gmock.h>

namespace talvo_plexa::test {
namespace {

using Bytes = std::vector<uint8_t>;
using enum ZeltResult;

// Byte offsets into a version 1 frame. The layer table starts at 16 and takes five sizes of 3
// bytes, 5 zero bytes and six terms of 2, so 32 in all, which gives 48. Five records of 16 bytes
// follow, which gives 128.
constexpr size_t kFirstRecord = 48, kFirstPacket = 128;

// Runs the same tests on both decoders. Members are initialised in the order of their declaration,
// so frame_ has to stay ahead of init_ and output_, which read it.
template <class Decoder>
class ZeltDecoders : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(decoder_.initialize(init_), Ok); }

    // Describes a call that writes `rows` rows from `firstRow` on into output_. An empty frame
    // asks for more rows of the frame in progress.
    DecodeRecord record(ByteView frame, uint32_t firstRow = 0, uint32_t rows = 40)
    {
        DecodeRecord record{frame};
        // The record lists green, red, blue, whereas the picture's planes run red, green, blue.
        // colour moves on in the last statement of the body, so that one has to stay last.
        for (uint32_t colour = 0; const uint32_t plane : {1, 0, 2}) {
            record.output[colour] = output_.template row<uint16_t>(plane, firstRow);
            record.pitch[colour] = output_.lineBytes(plane);
            record.capacity[colour++] = rows * output_.lineBytes(plane);
        }
        return record;
    }

    // Works on a copy, so usedBytes and produced are lost; tests that look at them call decoder_
    // directly.
    ZeltResult decode(DecodeRecord record) { return decoder_.decode(record); }

    const EncodedFrame frame_ = encodePatchwork(yt41(96, 80));
    ZeltDecoderInit init_{.header = PictureHeader::read(frame_.bytes), .maxRowsPerCall = 40};
    Picture output_{frame_.planes.desc()};
    Decoder decoder_;
};

using Generations = testing::Types<talvo_qmtc3_dec::QMTCDecoder, talvo_qmtc3x_dec::QMTCDecoder>;
TYPED_TEST_SUITE(ZeltDecoders, Generations, );

TYPED_TEST(ZeltDecoders, DeliverAVersion1FrameInCallsOfAnySize)
{
    EXPECT_EQ(this->decode(this->record({})), InvalidCodestream) << "no frame is in progress";
    // Leaves a frame half delivered, so the next call also shows that a new frame replaces one in
    // progress.
    EXPECT_EQ(this->decode(this->record(encodeNoisy(yt41(96, 80)).bytes, 0, 8)), MoreRows);

    // The calls deliver 13, 8 and 19 rows. The last one offers room for 40 and has to stop at the
    // end of the frame.
    DecodeRecord first = this->record(this->frame_.bytes, 0, 13), last = this->record({}, 21, 40);
    EXPECT_EQ(this->decoder_.decode(first), MoreRows);
    EXPECT_EQ(this->decode(this->record({}, 13, 8)), MoreRows);
    EXPECT_EQ(this->decoder_.decode(last), Ok);
    // The first call already accounts for the whole frame, although it delivers just 13 rows.
    EXPECT_EQ(first.usedBytes, this->frame_.bytes.size());
    // produced counts from the start of the frame, not of the call: 40 rows of 96 green samples at
    // 2 bytes make 40 * 192.
    EXPECT_THAT(last.produced, testing::ElementsAre(40 * 192, 40 * 96, 40 * 96));
    EXPECT_EQ(this->output_, this->frame_.planes);

    this->decoder_.uninitialize();
    EXPECT_EQ(this->decode(first), NotInitialized);
}

TYPED_TEST(ZeltDecoders, CheckTheTemplate)
{
    // Changes one field in a copy of init_, so the cases do not add up.
    const auto initializeWith = [&](uint32_t PictureHeader::*field, uint32_t value) {
        ZeltDecoderInit init = this->init_;
        init.header.*field = value;
        return this->decoder_.initialize(init);
    };
    EXPECT_EQ(initializeWith(&PictureHeader::depth, 8), Ok);
    EXPECT_EQ(initializeWith(&PictureHeader::depth, 7), InvalidCodestream);
    EXPECT_EQ(initializeWith(&PictureHeader::depth, 17), InvalidCodestream);
    EXPECT_EQ(initializeWith(&PictureHeader::levelCount, 2), InvalidCodestream);
    EXPECT_EQ(initializeWith(&PictureHeader::componentCount, 0), InvalidCodestream);
    EXPECT_EQ(initializeWith(&PictureHeader::componentCount, 4), InvalidCodestream);

    this->init_.header.sampling[kGreen] = Sampling::TwoByTwo;
    EXPECT_EQ(this->decoder_.initialize(this->init_), InvalidCodestream);
    // The unsuitable sampling is still set here, so the result also shows that the level is judged
    // before the header.
    this->init_.decodeLevel = 5;
    EXPECT_EQ(this->decoder_.initialize(this->init_), InvalidParameter);
}

TYPED_TEST(ZeltDecoders, CheckTheOutput)
{
    this->init_.maxRowsPerCall = 16;
    ASSERT_EQ(this->decoder_.initialize(this->init_), Ok);
    // With a limit of 16 rows, 7 are too few and 17 too many, and the two get different results.
    EXPECT_EQ(this->decode(this->record(this->frame_.bytes, 0, 7)), InvalidOutput);
    EXPECT_EQ(this->decode(this->record(this->frame_.bytes, 0, 17)), InvalidParameter);

    DecodeRecord uneven = this->record(this->frame_.bytes, 0, 16), missing = uneven;
    missing.output[kBlue] = nullptr;
    EXPECT_EQ(this->decode(missing), InvalidOutput);
    // Red now has room for 17 rows and the other two for 16.
    uneven.capacity[kRed] += uneven.pitch[kRed];
    EXPECT_EQ(this->decode(uneven), InvalidParameter);
}

TYPED_TEST(ZeltDecoders, CheckTheFrame)
{
    // Each case overwrites one byte. In a packet's header, bytes 0 and 1 count the table's units,
    // 2 to 4 the data's units, 5 and 6 hold flags and the band count, and 9 is the width of a
    // length. 0xC0 in byte 6 is 3 << 6, hence three bands. Byte 16 is the high half of the first
    // group's length.
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
        ZeltResult result;
    } cases[] = {
        {"green's sampling", 14, 0x6D, HeaderMismatch},
        {"ten parts", kFirstRecord, 10, InvalidLayerTable},
        {"blue's part is absent", kFirstRecord, 2, InvalidCodestream},
        {"a layer beyond the frame", 16, 0xFF, Truncated},
        {"a spare table unit", kFirstPacket + 1, 2, InvalidCodestream},
        {"data beyond the part", kFirstPacket + 3, 1, InvalidCodestream},
        {"the width of the shifts", kFirstPacket + 5, 0x50, InvalidCodestream},
        {"three low bands", kFirstPacket + 6, 0xC0, InvalidCodestream},
        {"the width of the lengths", kFirstPacket + 9, 17, InvalidCodestream},
        {"a group beyond the packet", kFirstPacket + 16, 1, InvalidCodestream},
    };
    for (const auto& each : cases) {
        Bytes frame = this->frame_.bytes;
        // Puts a good frame in progress first; without it the last check of the loop would pass
        // for the wrong reason.
        ASSERT_EQ(this->decode(this->record(frame, 0, 8)), MoreRows);
        frame[each.offset] = each.value;
        EXPECT_EQ(this->decode(this->record(frame)), each.result) << each.what;
        EXPECT_EQ(this->decode(this->record({})), InvalidCodestream) << "a frame in progress after " << each.what;
    }
    // The sizes end before the layer table, one byte before the records at 48, and one byte before
    // the first packet at 128.
    for (const size_t size : {16, 47, 127})
        EXPECT_EQ(this->decode(this->record(ByteView(this->frame_.bytes).first(size))), InvalidLayerTable);
}

TYPED_TEST(ZeltDecoders, StepOverRecordExtensionsAndGapsBetweenLayers)
{
    Bytes frame = this->frame_.bytes;
    const size_t firstLayerBytes = 16 * readBigEndian(frame, 16, 3);
    // The later position is changed first, so that the insertion among the records does not shift
    // it. The layer's size, whose low byte is frame[18], grows by one unit to take in the gap.
    frame.insert(frame.begin() + kFirstPacket + firstLayerBytes, 16, 0xFF);
    ++frame[18];
    frame.insert(frame.begin() + kFirstRecord + 16, 16, 0);
    // Raises the count from 3 to 5. The two further entries fall on the record's zero padding and
    // so have no size.
    frame[kFirstRecord] = 5;

    EXPECT_EQ(this->decode(this->record(frame)), Ok);
    EXPECT_EQ(this->output_, this->frame_.planes);
}

TEST(ZeltDecoder, Version2KnowsNoLaterVersion)
{
    EncodedFrame frame = encodeNoisy(yt41(16, 16, 2));
    ZeltDecoderInit init{.header = PictureHeader::read(frame.bytes), .maxRowsPerCall = 8};
    talvo_qmtc3x_dec::QMTCDecoder decoder;
    ASSERT_EQ(decoder.initialize(init), Ok);

    // The later version has to be refused in a frame as well as in the template.
    frame.bytes[4] = 0x30;
    DecodeRecord record{frame.bytes};
    EXPECT_EQ(decoder.decode(record), InvalidCodestream);
    init.header.version = 3;
    EXPECT_EQ(decoder.initialize(init), InvalidCodestream);
}

TEST(ZeltDecoder, SharesOutThreadsAndStrips)
{
    const PictureHeader header = PictureHeader::read(encodeNoisy(yt41(16, 16)).bytes);
    // Asking for 0 threads still gives one. The other rows ask for more than the limit of their
    // level, which falls from 32 at level 1 to 8 at level 4.
    for (const auto& [level, asked, used] : {std::array<uint32_t, 3>{0, 0, 1}, {1, 40, 32}, {3, 20, 16}, {4, 12, 8}}) {
        // The initialiser takes the thread count before the level, the reverse of the triple
        // above.
        ZeltDecoderInit init{asked, level, header, 8};
        talvo_qmtc3_dec::DecoderCore core;
        ASSERT_EQ(core.initialize(init), Ok);
        EXPECT_EQ(core.threadCount(), used);
    }

    using Strips = std::vector<Columns>;
    // Strips are half-open ranges of 640 columns, and the last takes what is left: 4128 - 3840 =
    // 288. A plane narrower than that is a single strip.
    EXPECT_EQ(cutZeltStrips(4128, Sampling::SideBySide, 0, 8),
              (Strips{{0, 640}, {640, 1280}, {1280, 1920}, {1920, 2560}, {2560, 3200}, {3200, 3840}, {3840, 4128}}));
    EXPECT_EQ(cutZeltStrips(2064, Sampling::Whole, 0, 8), (Strips{{0, 640}, {640, 1280}, {1280, 1920}, {1920, 2064}}));
    EXPECT_EQ(cutZeltStrips(7, Sampling::Whole, 4, 8), (Strips{{0, 7}}));
}

} // namespace
} // namespace talvo_plexa::test
