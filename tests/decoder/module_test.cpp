/*
 * Tests the decoder module through its interface: the output it describes, the parameters it
 * refuses, the order of calls it insists on and the frames it accepts. DecoderRig does most of the
 * driving: it asks for the output description, initialises the module only if that succeeded, and
 * then feeds frames stripe by stripe, checking where each stripe lies. Decoded pictures are
 * compared with the planes that the test encoder returns along with its bytes. The last test goes
 * past the module to the wavelet decoder underneath.
 */
#include "decoder/raw/wavelet_decoder_core.h"
#include "tests/decoder/decoder_rig.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

// Delivers the stored size unreduced and needs no encoded frame, which suits tests of the
// parameters alone.
DecoderParam fullSize(uint32_t type, uint32_t width, uint32_t height)
{
    return decoderParam({type, width, height}, 0, width, height);
}

TEST(DecoderModule, DescribesItsStripes)
{
    using enum VideoFormat;
    // The first number of a plane is the bytes of one stripe: 6400 are 32 rows of 100 samples of
    // two bytes, and 12800 are 64 such rows. Blue is expected to match red.
    const struct {
        uint32_t type, level;
        bool hfrSelect;
        VideoFormat format;
        PlaneDesc red, green;
        uint64_t hostBytes;
    } cases[] = {
        {0, 0, false, DoubleBayerU16, {6400, 100, 40}, {12800, 100, 80}, 131576},
        {1, 0, false, DoubleBayerU16, {6400, 100, 40}, {12800, 100, 80}, 131576},
        {1, 0, true, HfrBayerU16, {3200, 50, 40}, {6400, 100, 40}, 85712},
        {16, 0, false, SingleBayerU16, {3200, 50, 40}, {6400, 100, 40}, 214064},
        {16, 1, false, RgbU16, {12800, 100, 80}, {12800, 100, 80}, 138191},
        {769, 4, false, RgbU16, {12800, 100, 80}, {12800, 100, 80}, 50159},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << "type " << each.type << ", level " << each.level);
        // The stored size grows with the level, so each case delivers 100 x 80.
        DecoderParam param = decoderParam({each.type, 100u << each.level, 80u << each.level}, each.level, 100, 80);
        param.hfrSelect = each.hfrSelect;
        // Copied, because info() refers into a rig that is gone after this statement.
        const ModuleOutputInfo info = DecoderRig(param).info();
        EXPECT_EQ(info.desc, (VideoBufferDesc{each.format, BufferType::Host, {each.red, each.green, each.red}}));
        EXPECT_EQ(info.hostBytes, each.hostBytes);
    }
}

TEST(DecoderModule, StripesOfAnOddWidthHoldTheSameWholeRowsInEveryPlane)
{
    // A width of 5 leaves 2 samples to a red row and 5 to a green one. Stripes of 128 and 320
    // bytes are 32 rows of either, whereas twice the red size would hold only 25 whole green rows.
    const DecoderRig rig(fullSize(769, 5, 100));
    EXPECT_EQ(rig.info().desc.plane[0], (PlaneDesc{32 * 4, 2, 50}));
    EXPECT_EQ(rig.info().desc.plane[1], (PlaneDesc{32 * 10, 5, 50}));
}

TEST(DecoderModule, RefusesWhatItCannotDecode)
{
    // Takes the parameters by value, so each case changes one field of a valid set and leaves that
    // set intact.
    const auto with = [](DecoderParam param, uint32_t DecoderParam::*field, uint32_t value) {
        param.*field = value;
        return param;
    };
    constexpr const char* kInvalid = "Invalid decode parameters.";
    const DecoderParam raw = fullSize(17, 64, 32), zelt = fullSize(769, 64, 32);
    // The two kinds of stream have limits of their own, as level 4 is refused for type 17 but 5 is
    // the first one refused for type 769. A delivered width of 62 or 200 fails because it does not
    // fit the stored 64.
    const struct {
        DecoderParam param;
        const char* text;
        ModuleStatus status = ModuleStatus::InvalidParameter;
    } cases[] = {
        {fullSize(2, 64, 32), "Unknown bitstream type", ModuleStatus::InvalidState},
        {with(raw, &DecoderParam::scale, 4), "Invalid decode parameters (SCALE_FACTOR 4)"},
        {with(zelt, &DecoderParam::scale, 5), "Invalid decode parameters (SCALE_FACTOR 5)"},
        {with(raw, &DecoderParam::linesPerCall, 8), kInvalid},
        {with(zelt, &DecoderParam::linesPerCall, 0), kInvalid},
        {with(zelt, &DecoderParam::linesPerCall, 1u << 31), kInvalid},
        {with(raw, &DecoderParam::width, 62), kInvalid},
        {with(zelt, &DecoderParam::height, 30), kInvalid},
        {with(zelt, &DecoderParam::width, 200), kInvalid},
        {fullSize(769, 1, 32), kInvalid},
        {fullSize(769, 64, 15), kInvalid},
        {fullSize(769, 8665, 32), kInvalid},
        {fullSize(769, 64, 5794), kInvalid}, // 363 line groups
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(&each - cases);
        const DecoderRig rig(each.param);
        EXPECT_EQ(rig.initialized(), each.status);
        EXPECT_EQ(rig.error(), each.text);
        // The rig asks for the description before it initialises, so an empty one shows that the
        // refusal came at the first step.
        EXPECT_EQ(rig.info().desc, VideoBufferDesc{}) << "the description alone must refuse it";
    }
    // The accepting side of the limits: 8664 is one column below the refused 8665, and 5784 rows
    // make 362 groups of 16, one fewer than the 5794 above.
    EXPECT_EQ(DecoderRig(fullSize(769, 8664, 5784)).initialized(), ModuleStatus::Ok);
}

TEST(DecoderModule, AStripeTallerThanTheFrameDecodesItWhole)
{
    const FrameFormat formats[] = {
        {.type = 16, .width = 96, .height = 200},
        {.type = 16, .width = 96, .height = 200, .planesLevel = 2},
        {.type = 0, .width = 96, .height = 2204}, // As many slices as a call could take before.
    };
    for (const FrameFormat& format : formats) {
        SCOPED_TRACE(testing::Message() << "type " << format.type << ", level " << format.planesLevel);
        const EncodedFrame frame = encodePatchwork(format);
        DecoderParam param = decoderParam(frame);
        // More lines than any of the three pictures has, so the first stripe must already be the
        // end of the frame, which the rig checks.
        param.linesPerCall = 4096;
        DecoderRig rig(param);
        EXPECT_EQ(rig.initialized(), ModuleStatus::Ok) << rig.error();
        EXPECT_EQ(rig.decode(frame.bytes), frame.planes);
    }
}

TEST(DecoderModule, RefusesCallsOutOfOrder)
{
    const DecoderParam param = fullSize(769, 64, 32);
    // The rig's constructor has already initialised the module, so the initialize below is a
    // second one. The process call fails because no setParam came before it, as it does in
    // DecoderRig::decode.
    const DecoderRig rig(param);
    const CommonParam common;
    FixedVideoBuffer buffer;
    EXPECT_EQ(rig->initialize(&common, &param), ModuleStatus::InvalidState);
    EXPECT_EQ(rig->process(nullptr, &buffer, &buffer), ModuleStatus::Unsupported);
}

TEST(DecoderModule, FollowsTheVersionOfEachFrame)
{
    const EncodedFrame first = encodePatchwork(yt41(96, 200, 1)), second = encodePatchwork(yt41(96, 200, 2));
    DecoderRig rig(decoderParam(first));
    // One decoder, set up from the first frame alone, takes both versions. Going back to the first
    // shows that nothing of the second lingers.
    for (const EncodedFrame* frame : {&first, &second, &first})
        EXPECT_EQ(rig.decode(frame->bytes), frame->planes);

    Picture output;
    // The mismatch is tried both ways: a frame of type 16 goes to the decoder set up above, and
    // that decoder's own frame to one for type 16.
    EXPECT_EQ(rig.decode(encodeNoisy({16, 96, 200}).bytes, output), ModuleStatus::InvalidCodestream);
    EXPECT_EQ(DecoderRig(fullSize(16, 96, 200)).decode(first.bytes, output), ModuleStatus::InvalidCodestream);
}

TEST(DecoderModule, AReducedDecodeTakesEitherKa9Mosaic)
{
    const EncodedFrame frame = encodePatchwork({.type = 0, .width = 96, .height = 48, .planesLevel = 2});
    DecoderParam param = decoderParam(frame);
    // The frame is of type 0, yet at level 2 a decoder for type 1 must give the same planes.
    param.bitstreamType = 1;
    EXPECT_EQ(DecoderRig(param).decode(frame.bytes), frame.planes);
}

TEST(RawDecoder, UsesFewerThreadsForSmallPictures)
{
    // Asking for 0 threads still gives one. At the same stored size, a higher level leaves less
    // work: of 8 threads asked for, 3 are used at level 3 and one at level 4.
    for (const auto& [level, asked, used] : {std::array<uint32_t, 3>{0, 0, 1}, {2, 40, 16}, {3, 8, 3}, {4, 8, 1}}) {
        const auto decoder = createWaveletDecoder(
            {.threads = asked, .decodeLevel = level, .width = 64, .height = 64, .sampling = {Sampling::SideBySide}});
        // Has to end the test on failure, as the next line dereferences the decoder.
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->threadCount(), used);
    }
}

} // namespace
} // namespace talvo_plexa::test
