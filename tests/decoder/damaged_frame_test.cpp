/*
 * Gives the decoder frames with bytes changed, cut short or hit at random, and checks that they
 * are either refused with the expected error or decoded to a predictable picture. Victim pairs one
 * good frame with one decoder, and its helpers all end in the two-argument decode, which runs the
 * good frame ahead of the damaged one and turns the outcome into a text. The tests work inwards
 * from the picture header to slices and sub-slices, then cut whole frames. The last one does
 * without Victim and compares two decoders on the same damage.
 */
#include "decoder/picture_header.h"
#include "tests/decoder/decoder_rig.h"

#include <gtest/gtest.h>

#include <random>

namespace talvo_plexa::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The picture header and a slice header take 16 bytes each.
constexpr size_t kFirstSlice = 16, kFirstSubSlice = 32;

/// A decoder that has just decoded a good frame, and must do so again after whatever it is given.
class Victim {
public:
    explicit Victim(const FrameFormat& format) : good_(encodePatchwork(format)), rig_(decoderParam(good_)) {}

    const Bytes& bytes() const { return good_.bytes; }

    /// "" for success, else the error text.
    std::string decode(const Bytes& frame, Picture& output)
    {
        // The good frame goes first, so that a call also proves recovery from the damage of the
        // call before it. This overload of the rig's decode throws on failure.
        EXPECT_EQ(rig_.decode(good_.bytes), good_.planes);
        const ModuleStatus status = rig_.decode(frame, output);
        // A refused frame must leave the module idle too, or the next frame would start in the
        // middle of this one.
        EXPECT_EQ(rig_->getState(), ModuleState::Idle);
        if (status == ModuleStatus::Ok)
            return "";
        EXPECT_EQ(status, ModuleStatus::InvalidCodestream);
        return rig_.error();
    }

    std::string decode(const Bytes& frame)
    {
        Picture output;
        return decode(frame, output);
    }

    std::string decodeWith(size_t offset, uint8_t value)
    {
        Bytes frame = bytes();
        frame[offset] = value;
        return decode(frame);
    }

private:
    // Must stay ahead of rig_, whose initialiser reads it: members are built in the order of their
    // declaration.
    EncodedFrame good_;
    DecoderRig rig_;
};

TEST(DamagedFrame, PictureHeaderChecksAreNumbered)
{
    // Two decode levels, because the same damage can fail different checks: 0x6F in byte 14 is
    // check 8 at full size but check 9 at level 1.
    Victim full({KB7RAW_BITSTREAM, 64, 80}),
        reduced({.type = KB7RAW_BITSTREAM, .width = 64, .height = 80, .planesLevel = 1});
    const auto text = [](int check) { return "Invalid codestream. (Picture header " + std::to_string(check) + ")"; };
    // Header words are big-endian. Byte 4 has the version in its upper four bits, here 3, while
    // bytes 9 and 11 are the low bytes of width and height.
    EXPECT_EQ(full.decodeWith(4, 0x30), text(1));
    EXPECT_EQ(full.decodeWith(9, 65), text(2));
    EXPECT_EQ(full.decodeWith(11, 39), text(3));
    EXPECT_EQ(full.decodeWith(11, 80), "");
    EXPECT_EQ(full.decodeWith(14, 0x4E), text(4));
    // Either half of byte 13 has to trip the check on its own.
    EXPECT_EQ(full.decodeWith(13, 0x01), text(5));
    EXPECT_EQ(full.decodeWith(13, 0x10), text(5));
    EXPECT_EQ(full.decodeWith(14, 0x6F), text(8));
    EXPECT_EQ(reduced.decodeWith(14, 0x6F), text(9));
}

TEST(DamagedFrame, RawStructureIsChecked)
{
    Victim victim({KB7RAW_BITSTREAM, 64, 160});
    // The last two bytes of a slice header give the slice's size in units of 16 bytes, header
    // included. A size of 10 would put the second slice at 16 + 160 = 176.
    const size_t secondSlice = kFirstSlice + 16 * readBigEndian(victim.bytes(), kFirstSlice + 14, 2);
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"the first slice's index", kFirstSlice + 7, 1},
        {"the second slice's index", secondSlice + 7, 2},
        {"a slice beyond the frame", kFirstSlice + 14, 0xFF},
        {"a slice that ends within a sub-slice", kFirstSlice + 15, 2},
        {"a sub-slice's first byte", kFirstSubSlice, 1},
        {"a sub-slice's position", kFirstSubSlice + 7, 2},
        {"band parameters of five bits", kFirstSubSlice + 8, 0x32},
        {"a sub-slice beyond its slice", kFirstSubSlice + 14, 1},
    };
    for (const auto& each : cases)
        EXPECT_EQ(victim.decodeWith(each.offset, each.value), "Invalid codestream.") << each.what;

    // The frame ends with its first slice, and that with its first sub-slice: there is no room for the next header.
    const size_t units = 2 + readBigEndian(victim.bytes(), kFirstSubSlice + 14, 2);
    // Two of the units are the headers of the slice and the sub-slice, as a sub-slice's size
    // leaves its own header out. The picture header's 16 bytes come on top.
    Bytes frame(victim.bytes().begin(), victim.bytes().begin() + kFirstSlice + 16 * units);
    // The slice's size has to match the cut, or the frame would be refused for a slice beyond its
    // end instead. With the upper byte zero, units must stay below 256.
    frame[kFirstSlice + 14] = 0;
    frame[kFirstSlice + 15] = static_cast<uint8_t>(units);
    EXPECT_EQ(victim.decode(frame), "Invalid codestream.");
}

TEST(DamagedFrame, NoPrefixPassesForAFrame)
{
    for (const FrameFormat& format : {FrameFormat{KA9RAW_BITSTREAM, 16, 80}, yt41(16, 80)}) {
        Victim victim(format);
        // The picture header stays whole. Steps of 5 then stop inside the headers that follow as
        // well as between them, and steps of 97 keep the rest quick.
        for (size_t size = 16; size < victim.bytes().size(); size += size < 200 ? 5 : 97)
            ASSERT_EQ(victim.decode(Bytes(victim.bytes().data(), victim.bytes().data() + size)), "Invalid codestream.");
        EXPECT_NE(victim.decode(Bytes(15)), "");
    }
}

TEST(DamagedFrame, LineGroupsThatAPacketLacksAreZero)
{
    // Both have their first row on the same row of the grid. Only the header claims the taller size.
    Victim victim(yt41(64, 208));
    const EncodedFrame shorter = encodePatchwork(yt41(64, 80), 1);
    Bytes frame = shorter.bytes;
    // The header stores 104 for a picture of 208 rows, so this makes the 80-row frame pass for one
    // of the decoder's size.
    frame[11] = 104;

    Picture output;
    ASSERT_EQ(victim.decode(frame, output), "");
    // The decoder has just decoded a full-height frame, so anything left over from it would break
    // the flat value in rows 64 to 103. Rows 16 to 63 are not compared.
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        EXPECT_TRUE(
            std::equal(output.row<uint16_t>(p, 0), output.row<uint16_t>(p, 16), shorter.planes.row<uint16_t>(p, 0)));
        EXPECT_TRUE(std::all_of(output.row<uint16_t>(p, 64), output.row<uint16_t>(p, 104),
                                [](uint16_t sample) { return sample == 3662; }));
    }
}

// Mostly for the sanitizers: hostile widths and quantisers must wrap or clamp, and alike in all back ends.
TEST(DamagedFrame, RandomDamageGivesTheSameInEveryBackEnd)
{
    std::mt19937 random(7);
    for (const FrameFormat& format : {FrameFormat{0, 70, 50}, {1, 70, 50}, yt41(70, 50, 1), yt41(70, 50, 2)}) {
        const EncodedFrame good = encodePatchwork(format);
        DecoderParam param = decoderParam(good);
        param.hfrSelect = false;
        param.gainsValid = true;
        // So large a gain drives samples far out of range, where both decoders must clamp alike.
        param.gainR = 1e30f;
        // The order matters: this decoder is built before the limit exists, and the other while it
        // holds. Both decode under the limit, so the test counts on the back end being chosen at
        // construction.
        DecoderRig vector(param);
        const InstructionSetLimit limit(InstructionSet::Scalar);
        DecoderRig portable(param);

        int concealed = 0;
        for (int round = 0; round < 300; ++round) {
            Bytes frame = good.bytes;
            // Between 1 and 8 bytes are hit, all behind the picture header. The AND of two random
            // numbers sets a bit one time in four, which favours zeros.
            for (int hits = 0; hits <= round % 8; ++hits)
                frame[16 + random() % (frame.size() - 16)] = static_cast<uint8_t>(random() & random());
            Picture first, second;
            const ModuleStatus status = vector.decode(frame, first);
            ASSERT_EQ(portable.decode(frame, second), status);
            ASSERT_EQ(first, second) << "type " << format.type << ", round " << round;
            concealed += status == ModuleStatus::Ok;
        }
        // More than a third of the rounds must decode despite the damage, or the comparison would
        // mostly cover refusals.
        EXPECT_GT(concealed, 100);
    }
}

} // namespace
} // namespace talvo_plexa::test
