// What the library refuses, with which code and text.

#include "control/bitstream_format.h"
#include "control/size.h"
#include "tests/api/host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace talvo_plexa::test {
namespace {

// One bad request and the answer that it must get. Tables of these hold one fault a row, and
// expectRefusals applies each row to a sound request.
template <class Control>
struct Refusal {
    // A plain function pointer, so a table's lambdas can capture nothing. Written as `[](auto&
    // r)`, a lambda takes its parameter type from this field when it is converted, and one
    // spelling serves each kind of request.
    void (*spoil)(Request<Control>& r);
    // The whole answer, compared exactly: the result code, a space and the text. An error without
    // a text is therefore "-5 " with its trailing space, and success is a bare "0".
    const char* outcome;
};

/// `getAttribute` and `initialize` must agree, and a refusal may leave nothing behind.
template <class AnyHost, class Control>
void expectOutcome(const Request<Control>& request, const std::string& outcome)
{
    // Two hosts, so that `initialize` can't inherit anything from the `getAttribute` call, and the
    // equal answers are reached independently.
    AnyHost asked, started;
    // Zeroed first: the check on size[0] below can tell a filled attribute from an untouched one
    // only from a known start.
    PlexaAttribute2 attribute{};
    // The inner call runs before outcome() does, so outcome() can report on the call that has just
    // been made on the same host.
    EXPECT_EQ(asked.outcome(asked.getAttribute(request, attribute)), outcome);
    // Both ways at once: an accepted request must fill in a size, and a refused one must leave the
    // zero in place.
    EXPECT_EQ(attribute.size[0] != 0, outcome == "0");
    EXPECT_EQ(started.outcome(started.initialize(request)), outcome);
    EXPECT_EQ(started->isInitialized(), outcome == "0");
}

// The host type can't be deduced and is named by the caller; the control type and the number of
// rows come from the arguments. Each row is judged by expectOutcome, through both entry points.
template <class AnyHost, class Control, size_t Count>
void expectRefusals(const Request<Control>& sound, const Refusal<Control> (&cases)[Count])
{
    for (const auto& [spoil, outcome] : cases) {
        // A fresh copy for each row, so faults never add up and a row's place in its table doesn't
        // matter.
        Request<Control> request = sound;
        spoil(request);
        expectOutcome<AnyHost>(request, outcome);
    }
}

// Replaces the whole request and not just its size, so nothing of the sound request that a row
// started from survives. The texts of such rows name the YT41 type for that reason.
void useYt41(DevelopRequest& request, const ImageSizeInfo& size)
{
    request = developRequest(BITSTREAM_YT41, size, OUTPUT_REZ_HD);
}

// Replaces all colour options: the fields not named here fall back to their initial values, and
// only the two input levels are set.
void useLevels(DevelopRequest& request, uint32_t black, uint32_t white)
{
    request.color = {.in_black = black, .in_white = white};
}

TEST(Validation, Development)
{
    // Some numbers in the texts are worth tracing. A process_mode of 0x80000002 is printed as a
    // signed 32-bit number, -2147483646. The stripe height 137438953472 is 2^37, or 64 times 2^31,
    // which no 32-bit product could hold. NaN has a row beside 1.0001 because it compares false
    // with any limit, so a test for "too large" alone would let it pass.
    const Refusal<PlexaControlEx3> cases[] = {
        {[](auto& r) { r.control.device_mode = DEVICE_MODE_METAL; }, "-5 "},
        {[](auto& r) { r.control.bitstream_group = BITSTREAM_TM4; },
         "-4 bitstream_group 9 with image size 2064 x 1096 and active size 2048 x 1080 names no bitstream type"},
        {[](auto& r) { r.control.process_mode = 0x80000002; }, "-5 process_mode -2147483646 not available"},
        {[](auto& r) {
             // Assigns the whole control, so the output resolution, quality and other fields not
             // listed go back to their initial values.
             r.control = {0, BITSTREAM_GRELL, k2KSize};
         },
         "-5 Nativa not available for GRELL_ZELT_BITSTREAM_HD"},
        {[](auto& r) {
             // Resolution and quality are each named here because the refusal is of the pair: high
             // quality debayering together with this reduced output.
             r.control = {1, BITSTREAM_KD2, k4KSize, OUTPUT_REZ_2KP, DEBAYER_HIGH_QUALITY};
         },
         "-5 DEBAYER_HIGH_QUALITY not available for resolution OUTPUT_REZ_2KP"},
        {[](auto& r) { r.control.white_balance_mode = WB_MODE_HOLD; },
         "-5 WB_MODE_HOLD not available for KB7_ZELT_BITSTREAM_2K"},
        {[](auto& r) { r.control.output_resolution = OUTPUT_REZ_4K; },
         "-5 output_resolution OUTPUT_REZ_4K not available for bitstream_type KB7_ZELT_BITSTREAM_2K"},
        {[](auto& r) { r.control.output_resolution = OUTPUT_REZ_FREE; }, "-5 Invalid output width 0, output height 0"},
        {[](auto& r) { r.control.output_buffer_type = 3; }, "-5 Invalid output_buffer_type 3"},
        {[](auto& r) { r.resizer = {.desqueeze_index = 7}; }, "-5 Invalid desqueeze_index 7"},
        {[](auto& r) { r.resizer = {.marker_aspect_width = 4, .marker_aspect_height = 3}; },
         "-5 Marker not available for public format"},
        {[](auto& r) { r.color = {.log2lin_lut1d_enable = true}; }, "-5 log2linear not available for RAW/Z-ELT input"},
        {[](auto& r) { r.control.wl_weight = 1.0001f; }, "-5 WL mode parameter is not acceptable"},
        {[](auto& r) { r.control.wl_weight = NAN; }, "-5 WL mode parameter is not acceptable"},
        {[](auto& r) { r.control.process_mode |= 31 << 24; },
         "-5 Stripes of 137438953472 lines are too large for width 2064"},
        {[](auto& r) { useLevels(r, 512, 511); }, "-5 input white 511 must be greater than input black 512"},
        // Narrowed, this white would be 512.
        {[](auto& r) { useLevels(r, 512, 66048); }, "-5 Invalid input white 66048 for input format"},
        {[](auto& r) { useLevels(r = yt41Request(64, 64), 9, 9); },
         "-5 input white 9 must be greater than input black 9"},
        {[](auto& r) { useYt41(r, {}); }, "-5 Invalid image size 0 x 0 with active size 0 x 0 for YT41_ZELT_BITSTREAM"},
        {[](auto& r) {
             // The active height is one line more than the image height, the smallest excess there
             // is.
             useYt41(r, {64, 64, 64, 65});
         },
         "-5 Invalid image size 64 x 64 with active size 64 x 65 for YT41_ZELT_BITSTREAM"},
        {[](auto& r) {
             // 65536 is the first width that 16 bits can't hold; cut to 16 bits it would be 0. The
             // text must show it as given.
             useYt41(r, {65536, 64, 64, 64});
         },
         "-5 Invalid image size 65536 x 64 with active size 64 x 64 for YT41_ZELT_BITSTREAM"},
        // A module's own refusal comes with its name.
        {[](auto& r) { r.color = {.output_format = COLOR_FORMAT_RGBA_U8, .in_white = 4608, .out_white = 256}; },
         "-5 ColorConv: Invalid output white 256 for output format"},
    };
    // The texts above that name KB7_ZELT_BITSTREAM_2K or the width 2064 get them from this
    // request. Change the group or size here and those rows change with it.
    expectRefusals<Developer>(developRequest(BITSTREAM_KB7_ZELT, k2KSize), cases);
}

TEST(Validation, DecoderOutput)
{
    // The colour and resizer rows set options with nothing but initial values in them. They are
    // refused all the same: for decoder output it is the presence of the option that counts, not
    // what it asks for.
    const Refusal<PlexaControlEx3> cases[] = {
        {[](auto& r) { r.control.output_resolution = OUTPUT_REZ_HALF; },
         "-5 output_resolution OUTPUT_REZ_HALF not available for decoder output"},
        {[](auto& r) { r.color = PlexaControlColorConv{}; }, "-5 ColorConv option not available for decoder output"},
        {[](auto& r) { r.resizer = PlexaControlResizer{}; }, "-5 Resizer option not available for decoder output"},
        {[](auto& r) { r.control.output_format = 3; }, "-5 Packed format not available for decoder output"},
        {[](auto& r) { r.control.output_buffer_type = 2; },
         "-5 BUFFER_TYPE_GPU_IMAGE not available for decoder output"},
        {[](auto& r) { r.control.output_origin = 1; }, "-5 Only ORIGIN_TOP_LEFT available for decoder output"},
    };
    expectRefusals<Developer>(decoderOutputRequest(BITSTREAM_KB7_ZELT, k2KSize), cases);
}

TEST(Validation, ColorAdjustment)
{
    // The level rows step just past an edge. 1024 is one more than 1023, the highest 10-bit code.
    // The R10K row raises black to 1024 as well and takes 1025 as white, so white is still above
    // black and it is the format's range that answers.
    const Refusal<ColorAdjControl2> cases[] = {
        {[](auto& r) { r.control.input_buffer_type = 2; },
         "-5 BUFFER_TYPE_GPU_IMAGE as input_buffer_type not supported"},
        {[](auto& r) { r.control.input_buffer_type = 3; }, "-5 Invalid input_buffer_type 3"},
        {[](auto& r) { r.control.output_resolution = OUTPUT_REZ_2KP; }, "-5 resolution with fringe not supported"},
        {[](auto& r) {
             // Replaces the entire request with a control alone, colour and resizer options
             // included. The answer is about the two resolutions, so that check comes before the
             // one for a missing colour option, which has its own row below.
             r = {{PROCESS_MODE_FIXED_RATIO_RESIZER, OUTPUT_REZ_2K, 0, OUTPUT_REZ_QFHD}};
         },
         "-5 Resize from OUTPUT_REZ_2K to OUTPUT_REZ_QFHD not supported"},
        {[](auto& r) { r.color.reset(); }, "-5 PlexaControlColorConv is NULL"},
        {[](auto& r) { r.resizer.reset(); }, "-5 Invalid input width 0, input height 0"},
        {[](auto& r) {
             // The resizer's leading fields are input width, input height, output width and output
             // height. 65536 is the first value beyond 16 bits.
             r.resizer = {65536, 65536, 96, 8};
         },
         "-5 Invalid input width 65536, input height 65536"},
        {[](auto& r) {
             // The input size stays valid here, since an invalid input would be reported instead
             // of the output.
             r.resizer = {96, 8, 65536, 65536};
         },
         "-5 Invalid output width 65536, output height 65536"},
        {[](auto& r) { r.color->out_white = 1024; }, "-5 Invalid output black 0, output white 1024 for v210 output"},
        // AYUV, v210 and R10K take 10-bit levels; the 16-bit white of the sound request is too large for them.
        {[](auto& r) { r.color->input_format = COLOR_FORMAT_AYUV_U16; },
         "-5 Invalid input black 0, input white 65535 for 10-bit input"},
        {[](auto& r) { r.color->input_format = COLOR_FORMAT_AYUV_U16, r.color->in_black = 1024; },
         "-5 Invalid input black 1024, input white 65535 for 10-bit input"},
        {[](auto& r) { r.color->input_format = COLOR_FORMAT_R10K, r.color->in_black = 1024, r.color->in_white = 1025; },
         "-5 Log2Linear: Invalid input white 1025 for input format"},
        {[](auto& r) { r.color->input_format = COLOR_FORMAT_V210, r.color->in_white = 1024; },
         "-5 Log2Linear: Invalid input white 1024 for input format"},
    };
    expectRefusals<Adjuster>(adjustRequest(96, 8, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_V210), cases);
}

/// The colour stage holds levels in 16 bits. A level of an integer format that does not fit them is refused as given,
/// by the colour module that reads it, in the words and at the place of any level that it refuses: white above black
/// first, then white within the format. Narrowed, 66559 would be taken for 1023, and 65600 for 64. Float formats ignore
/// their levels, whatever they are.
TEST(Validation, LevelsAnswerAlikeAtAnySize)
{
    // Levels as the caller gives them, in 32 bits, and the answer to them.
    struct Pair {
        uint32_t black, white;
        // The text without code or module name, because the same pair is refused by different
        // modules; the `refused` helper below puts those in front.
        const char* refusal;
    };
    // Several pairs would look sound if cut to 16 bits: 70000 / 65535 would become 4464 / 65535,
    // 65600 / 66476 would become 64 / 940, and 131071 would become 65535. The first pair fits 16
    // bits and shows the ordinary answer. In each pair at least one level is above 1023, which the
    // AYUV check below relies on: a pair of 10-bit codes would not get its text.
    const Pair inputs[] = {
        {1024, 1023, "input white 1023 must be greater than input black 1024"},
        {70000, 65535, "input white 65535 must be greater than input black 70000"},
        {64, 66559, "Invalid input white 66559 for input format"},
        {65600, 1023, "input white 1023 must be greater than input black 65600"},
        {65600, 66476, "Invalid input white 66476 for input format"},
        {0, 131071, "Invalid input white 131071 for input format"},
        {0, 4294967295, "Invalid input white 4294967295 for input format"},
    };
    // These are used with 8-bit, 10-bit and 16-bit outputs alike, so a pair must fail for the same
    // reason in all of them. The whites that are refused for their range exceed 65535, and the
    // other pairs already fail on white below black. Only 100 / 50 fits 10 bits, so it is the one
    // pair that the v210 check skips.
    const Pair outputs[] = {
        {100, 50, "output white 50 must be greater than output black 100"},
        {0, 131071, "Invalid output white 131071 for output format"},
        {65600, 66000, "Invalid output white 66000 for output format"},
        {64, 66476, "Invalid output white 66476 for output format"},
        {65600, 1023, "output white 1023 must be greater than output black 65600"},
    };
    // Each format's groups divide a width of 192. Formats that cannot be mirrored are read by a module of their own.
    const struct {
        COLOR_FORMAT format;
        // The module whose name stands in front of the refusal.
        const char* reader;
    } integerInputs[] = {
        {COLOR_FORMAT_RGB_U16, "ColorConv"},
        {COLOR_FORMAT_YUV422_U16, "ColorConv"},
        {COLOR_FORMAT_YUV422_U16_SEMIPLANAR, "Log2Linear"},
        {COLOR_FORMAT_V210, "Log2Linear"},
        {COLOR_FORMAT_R10K, "Log2Linear"},
        {COLOR_FORMAT_ARGB_U16, "Log2Linear"},
    };
    // The output is a float format, whose levels are ignored, so any refusal must come from the
    // input levels.
    const auto withInput = [](COLOR_FORMAT format, const Pair& pair) {
        AdjustRequest request = adjustRequest(192, 8, format, COLOR_FORMAT_RGB_F32);
        request.color->in_black = pair.black, request.color->in_white = pair.white;
        return request;
    };
    // The input is an ordinary 16-bit format and its levels are left as adjustRequest sets them;
    // only the output pair is under test.
    const auto withOutput = [](COLOR_FORMAT format, const Pair& pair) {
        AdjustRequest request = adjustRequest(192, 8, COLOR_FORMAT_RGB_U16, format);
        request.color->out_black = pair.black, request.color->out_white = pair.white;
        return request;
    };
    // A development's colour stage reads the decoder's 16-bit codes, whatever the control's input format. At a full
    // decode the demosaic reads them first, and the chain judges its levels; at a quarter the colour stage does.
    const auto developing = [](OUTPUT_RESOLUTION resolution, COLOR_FORMAT output, const Pair& in, const Pair& out) {
        // A YT41 frame of 64 x 64 serves, since these requests are only asked about and
        // initialised, and no frame is decoded.
        DevelopRequest request = yt41Request(64, 64, resolution);
        // Must come before the assignments below, as it replaces the whole colour option and would
        // undo them.
        request.color = cameraColor(output);
        // If this field decided how the levels are read, a float format would make them ignored
        // and the bad pairs would pass. Their refusal shows that it doesn't.
        request.color->input_format = COLOR_FORMAT_RGB_F32;
        request.color->in_black = in.black, request.color->in_white = in.white;
        request.color->out_black = out.black, request.color->out_white = out.white;
        return request;
    };
    // A null module stands for a refusal by the chain itself, which carries no name. With
    // "ColorConv" and the first output pair the result is "-5 ColorConv: output white 50 must be
    // greater than output black 100".
    const auto refused = [](const char* module, const Pair& pair) {
        return std::string("-5 ") + (module ? std::string(module) + ": " : "") + pair.refusal;
    };
    // Sound levels for whichever side of a development is not being tested. Only black and white
    // are read from it; its text is never used.
    const Pair camera{512, 4608, "0"};
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "OpenCL" : "CPU");
        // Takes the request by value and generically, since both adjustments and developments pass
        // through it.
        const auto place = [&](auto request) { return onDevice ? request.onDevice() : request; };
        for (const Pair& pair : inputs) {
            SCOPED_TRACE(testing::Message() << "input levels " << pair.black << " / " << pair.white);
            for (const auto& [format, reader] : integerInputs) {
                SCOPED_TRACE(testing::Message() << "input format " << format);
                expectOutcome<Adjuster>(place(withInput(format, pair)), refused(reader, pair));
            }
            // The same pairs that were just refused must be accepted here, in both entry points.
            expectOutcome<Adjuster>(place(withInput(COLOR_FORMAT_RGB_F32, pair)), "0");
            // AYUV's levels are 10-bit codes, and its own refusal names both.
            expectOutcome<Adjuster>(place(withInput(COLOR_FORMAT_AYUV_U16, pair)),
                                    "-5 Invalid input black " + std::to_string(pair.black) + ", input white " +
                                        std::to_string(pair.white) + " for 10-bit input");
            // One pair, two speakers: at a full decode the answer has no module name, and in the
            // quarter decode that follows it is ColorConv's. The output levels are the sound
            // camera pair in both.
            expectOutcome<Developer>(place(developing(OUTPUT_REZ_FULL, COLOR_FORMAT_RGB_U16, pair, camera)),
                                     refused(nullptr, pair));
            expectOutcome<Developer>(place(developing(OUTPUT_REZ_QUATER, COLOR_FORMAT_RGB_U16, pair, camera)),
                                     refused("ColorConv", pair));
        }
        // The counterpart of the loop above, with the input kept sound. An output format's levels
        // are answered by ColorConv for each integer format in the list, so no table of readers is
        // needed.
        for (const Pair& pair : outputs) {
            SCOPED_TRACE(testing::Message() << "output levels " << pair.black << " / " << pair.white);
            // 4:2:2 output runs the colour stage in 4:4:4.
            for (const COLOR_FORMAT format : {COLOR_FORMAT_RGB_U16, COLOR_FORMAT_YUV444_U16, COLOR_FORMAT_YUV422_U16,
                                              COLOR_FORMAT_R210, COLOR_FORMAT_RGBA_U8}) {
                SCOPED_TRACE(testing::Message() << "output format " << format);
                expectOutcome<Adjuster>(place(withOutput(format, pair)), refused("ColorConv", pair));
            }
            // Float outputs take any pair, in half precision and in four-channel form too.
            for (const COLOR_FORMAT format : {COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F16, COLOR_FORMAT_BGRA_F32})
                expectOutcome<Adjuster>(place(withOutput(format, pair)), "0");
            // v210 is widened into the colour stage, and its own refusal names both levels.
            if (pair.white > 1023 || pair.black > 1023)
                expectOutcome<Adjuster>(place(withOutput(COLOR_FORMAT_V210, pair)),
                                        "-5 Invalid output black " + std::to_string(pair.black) + ", output white " +
                                            std::to_string(pair.white) + " for v210 output");
            // Output levels keep ColorConv's name even at a full decode, where bad input levels
            // are answered by the chain without a name.
            expectOutcome<Developer>(place(developing(OUTPUT_REZ_FULL, COLOR_FORMAT_RGB_U16, camera, pair)),
                                     refused("ColorConv", pair));
            expectOutcome<Developer>(place(developing(OUTPUT_REZ_FULL, COLOR_FORMAT_RGB_F32, camera, pair)), "0");
        }

        // A fault that the colour module finds before it looks at levels keeps its answer, whatever their size.
        for (const Pair& pair : {inputs[0], inputs[1], inputs[2]}) {
            SCOPED_TRACE(testing::Message() << "input levels " << pair.black << " / " << pair.white);
            // R210 can't be read as an input here at all, so its levels must not be looked at. The
            // 17 in the text is the number of that format.
            AdjustRequest r210 = withInput(COLOR_FORMAT_R210, pair);
            expectOutcome<Adjuster>(place(r210), "-5 ColorConv: Input format 17 not available");
        }
        // Two pairs with white below black and one with white out of range, so that neither kind
        // of level fault overtakes the width.
        for (const Pair& pair : {outputs[0], outputs[1], outputs[4]}) {
            SCOPED_TRACE(testing::Message() << "output levels " << pair.black << " / " << pair.white);
            AdjustRequest narrow = withOutput(COLOR_FORMAT_R210, pair);
            // Replaces the width of 192, which is three groups of 64, with 96, which is one and a
            // half.
            narrow.resizer = PlexaControlResizer{96, 8, 96, 8};
            expectOutcome<Adjuster>(place(narrow), "-5 ColorConv: width 96 not multiple of 64");
        }
    }
}

/// A white at or below black is refused at every size of decode, naming both levels, alike on either device and in
/// each entry point; setParameter keeps the chain that it had. At a reduced decode that nothing rescales the colour
/// stage reads the decoder's codes and refuses them itself, under its name; where a demosaic or a rescale reads them
/// first, the chain refuses them for it. Levels that are equal, and a legacy family's white below black, the chain
/// refuses before anything else, at any size.
TEST(Validation, WhiteAtOrBelowBlackAtEveryDecodeSize)
{
    // Builds the size from the type's own format description. A request names its type by group
    // and size, so a size that isn't exactly the type's would end in a -4 before any level was
    // read.
    const auto clipOf = [](uint32_t type) {
        const BitstreamFormat format(type);
        return ImageSizeInfo{format.getRawWidth(), format.getRawHeight(), format.getActiveWidth(),
                             format.getActiveHeight()};
    };
    const struct {
        BITSTREAM_GROUP group;
        ImageSizeInfo size;
        // Set for the family in which the chain itself refuses a white below black at any decode
        // size.
        bool legacy;
    } clips[] = {
        {BITSTREAM_MZ_ZELT, clipOf(MZ_ZELT_BITSTREAM_4K_239_1), false},
        {BITSTREAM_TM4, clipOf(TM4_ZELT_BITSTREAM_5_5K_239_1), false},
        {BITSTREAM_WD, clipOf(PLW_ZELT_BITSTREAM_1_9K_16_9), false},
        {BITSTREAM_YT41, {288, 176, 288, 176}, false},
        {BITSTREAM_KB7_ZELT, k2KSize, true},
    };
    const struct {
        OUTPUT_RESOLUTION resolution;
        // Empty unless the resolution is the free one, which has no size of its own and needs this
        // output size.
        std::optional<PlexaControlResizer> resizer;
        // Whether the colour stage is the first to read the decoder's codes, and so the one to
        // refuse their levels under its own name.
        bool colorReadsCodes;
    } sizes[] = {
        {OUTPUT_REZ_FULL, {}, false},
        {OUTPUT_REZ_HALF, {}, true},
        {OUTPUT_REZ_QUATER, {}, true},
        // Resized from half a decode: the bicubic reads the codes first.
        {OUTPUT_REZ_FREE, PlexaControlResizer{.output_width = 100, .output_height = 60}, false},
    };
    // In all pairs but the last, white is at or below black. The last is in order but out of
    // range; cut to 16 bits its 66048 would be 512, still above black. The pair with 70000 is the
    // reverse: cut to 4464, its black would fall below white.
    const struct {
        uint32_t black, white;
        const char* refusal;
    } pairs[] = {
        {4608, 512, "input white 512 must be greater than input black 4608"},
        {1000, 900, "input white 900 must be greater than input black 1000"},
        {4608, 4607, "input white 4607 must be greater than input black 4608"},
        {600, 0, "input white 0 must be greater than input black 600"},
        {900, 900, "input white 900 must be greater than input black 900"},
        {70000, 65535, "input white 65535 must be greater than input black 70000"},
        {0, 66048, "Invalid input white 66048 for input format"},
    };
    for (const auto& clip : clips) {
        for (const auto& size : sizes) {
            // The free size is the small clip's.
            if (size.resizer && clip.group != BITSTREAM_YT41)
                continue;
            for (const bool onDevice : {false, true}) {
                SCOPED_TRACE(testing::Message() << "group " << clip.group << ", resolution " << size.resolution
                                                << (onDevice ? ", OpenCL" : ", CPU"));
                DevelopRequest request = developRequest(clip.group, clip.size, size.resolution);
                request.resizer = size.resizer;
                // Float output, so that only the input levels can be refused.
                request.color = cameraColor(COLOR_FORMAT_RGB_F32);
                if (onDevice)
                    request = request.onDevice();
                // Set up once with sound levels and kept for all pairs, so each setParameter below
                // reaches a running chain that has already refused the pairs before it.
                Developer running(request);
                for (const auto& [black, white, refusal] : pairs) {
                    SCOPED_TRACE(testing::Message() << "levels " << black << " / " << white);
                    // Take 4608 / 512 at half size: YT41 answers with "ColorConv: " in front,
                    // while the legacy clip gives the bare text. 900 / 900 gives the bare text for
                    // every clip. White above black, as in 0 / 66048, is never the chain's to
                    // refuse first, so there the size alone decides whose name appears.
                    const bool chainFirst = white == black || (white < black && clip.legacy);
                    const std::string expected =
                        std::string("-5 ") + (size.colorReadsCodes && !chainFirst ? "ColorConv: " : "") + refusal;
                    // Only the levels differ from the running request. Both hosts of expectOutcome
                    // and the running chain are given the same options.
                    DevelopRequest changed = request;
                    changed.color->in_black = black, changed.color->in_white = white;
                    expectOutcome<Developer>(changed, expected);
                    // The same answer is due from a chain in use as from one being set up, down to
                    // the module's name.
                    EXPECT_EQ(running.outcome(running->setParameter(&*changed.color)), expected);
                }
            }
        }
    }
}

/// The -4 of a group and size that name no type says which they are.
TEST(Validation, GroupsAndSizesThatNameNoType)
{
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "OpenCL" : "CPU");
        // Numbers rather than names, because the text prints the group as a number.
        for (const uint32_t group : {7, 8, 9, 10, 12}) {
            const DevelopRequest request = developRequest(BITSTREAM_GROUP(group), {288, 176, 288, 176});
            expectOutcome<Developer>(onDevice ? request.onDevice() : request,
                                     "-4 bitstream_group " + std::to_string(group) +
                                         " with image size 288 x 176 and active size 288 x 176 names no bitstream "
                                         "type");
        }
    }
}

/// Float formats ignore their levels: the widest give the picture of the plainest, on either device.
TEST(Validation, FloatFormatsIgnoreTheirLevels)
{
    // The noise reaches below 0 and above 1, so a level that clipped or scaled the picture would
    // change it.
    const Picture noise = Picture(VideoFormat::RgbF32, 96, 8).fillWithNoise<float>(-0.5, 1.5);
    // The three planes are flat at 0.25, 0.5 and 0.75.
    const Picture flat =
        Picture(VideoFormat::RgbF32, 96, 8).fill<float>([](uint32_t p, uint32_t, uint32_t) { return 0.25 * (p + 1); });
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "OpenCL" : "CPU");
        for (const COLOR_FORMAT output : {COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F16, COLOR_FORMAT_BGRA_F32}) {
            SCOPED_TRACE(testing::Message() << "output format " << output);
            AdjustRequest plain = adjustRequest(96, 8, COLOR_FORMAT_RGB_F32, output);
            AdjustRequest wide = plain;
            // Sets black for input and output together. Cut to 16 bits it would be 64, and the
            // white below would be 65535, so levels that were narrowed and then applied would
            // still show.
            wide.color->in_black = wide.color->out_black = 65600;
            wide.color->in_white = wide.color->out_white = 4294967295;
            if (onDevice)
                plain = plain.onDevice(), wide = wide.onDevice();
            // Both hosts run on the same engine, so the pictures can be compared exactly, without
            // a tolerance for rounding between engines.
            Adjuster plainHost(plain), wideHost(wide);
            for (const Picture* input : {&noise, &flat}) {
                const ClSpy spy;
                const Picture expected = plainHost.adjust(*input);
                EXPECT_EQ(wideHost.adjust(*input), expected);
                // Guards the comparison itself: kernels must have run in the device round, and
                // none in the CPU round.
                EXPECT_EQ(spy.launches() != 0, onDevice);
            }
        }
    }
}

/// A picture fitted into an output of a far other shape may cover no whole pixel of it, as a pillar box or as a letter
/// box, and is refused alike on either device. A picture that covers one pixel keeps its area.
TEST(Validation, PicturesThinnerThanOnePixel)
{
    // A picture is scaled by the smaller of the two ratios of output to picture and centred. It is
    // accepted if at least one whole pixel lies inside it both across and down.
    struct Fit {
        Size picture, output;
        const char* outcome; ///< Or the picture's area, if it is accepted.
    };
    // Most rows have a transposed twin, so both pillar and letter boxes are tried. For 1000 x 4000
    // in 3 x 4 the scale is 0.001: the picture is 1 pixel wide, from 1 to 2, and covers column 1
    // exactly. At 1100 wide it runs from 0.95 to 2.05 and still covers column 1 alone. 1001 x 2000
    // in 1 x 2 is 1.998 high, from 0.001 to 1.999, and so misses both rows.
    const Fit adjustments[] = {
        {{3, 16384},
         {1, 4},
         "-5 Picture 3 x 16384 fitted into output 1 x 4 would be 0.000732 x 4 pixels, and cover no whole pixel"},
        {{16384, 3},
         {4, 1},
         "-5 Picture 16384 x 3 fitted into output 4 x 1 would be 4 x 0.000732 pixels, and cover no whole pixel"},
        {{1000, 4096},
         {1, 4},
         "-5 Picture 1000 x 4096 fitted into output 1 x 4 would be 0.977 x 4 pixels, and cover no whole pixel"},
        {{4096, 1000},
         {4, 1},
         "-5 Picture 4096 x 1000 fitted into output 4 x 1 would be 4 x 0.977 pixels, and cover no whole pixel"},
        // 1.2 pixels, from 0.4 to 1.6, cover no whole one.
        {{1200, 4000},
         {2, 4},
         "-5 Picture 1200 x 4000 fitted into output 2 x 4 would be 1.2 x 4 pixels, and cover no whole pixel"},
        {{4000, 1200},
         {4, 2},
         "-5 Picture 4000 x 1200 fitted into output 4 x 2 would be 4 x 1.2 pixels, and cover no whole pixel"},
        // The thin side shows the fraction that keeps it short of a whole pixel, and no exponent.
        {{1001, 2000},
         {1, 2},
         "-5 Picture 1001 x 2000 fitted into output 1 x 2 would be 1 x 1.998 pixels, and cover no whole pixel"},
        {{60000, 3},
         {8000, 8},
         "-5 Picture 60000 x 3 fitted into output 8000 x 8 would be 8000 x 0.4 pixels, and cover no whole pixel"},
        {{1000, 4000}, {3, 4}, "columns 1..1, rows 0..3"},
        {{4000, 1000}, {4, 3}, "columns 0..3, rows 1..1"},
        {{1100, 4000}, {3, 4}, "columns 1..1, rows 0..3"},
        {{4000, 1100}, {4, 3}, "columns 0..3, rows 1..1"},
    };
    // The same rule for decoded frames. 200 x 120 in 1 x 500 is limited by the width: the scale is
    // 1/200, so the height is 120/200, or 0.6 of a pixel, in spite of the tall output.
    const Fit developments[] = {
        {{1000, 64},
         {4, 1},
         "-5 Picture 1000 x 64 fitted into output 4 x 1 would be 4 x 0.256 pixels, and cover no whole pixel"},
        {{64, 1000},
         {1, 4},
         "-5 Picture 64 x 1000 fitted into output 1 x 4 would be 0.256 x 4 pixels, and cover no whole pixel"},
        {{200, 120},
         {1, 500},
         "-5 Picture 200 x 120 fitted into output 1 x 500 would be 1 x 0.6 pixels, and cover no whole pixel"},
        {{120, 200},
         {500, 1},
         "-5 Picture 120 x 200 fitted into output 500 x 1 would be 0.6 x 1 pixels, and cover no whole pixel"},
        {{250, 1000}, {3, 4}, "columns 1..1, rows 0..3"},
        {{1000, 250}, {4, 3}, "columns 0..3, rows 1..1"},
    };
    // `getAttribute` and `initialize` must agree, and what is accepted for the device must be set up there.
    const auto expectOutcome = [&]<class AnyHost, class Control>(const Request<Control>& request, const char* outcome,
                                                                 bool onDevice) {
        // Both ends are included, so "columns 1..1" is an area one pixel wide. Written as text, an
        // area can stand in the same table field as a refusal.
        const auto areaOf = [](const PlexaAttribute2& attribute) {
            const PictureArea& area = attribute.picture_area[0];
            return "columns " + std::to_string(area.left) + ".." + std::to_string(area.right) + ", rows " +
                   std::to_string(area.top) + ".." + std::to_string(area.bottom);
        };
        AnyHost asked, started;
        PlexaAttribute2 attribute{};
        const int asking = asked.getAttribute(request, attribute);
        EXPECT_EQ(asking == RESULT_OK ? areaOf(attribute) : asked.outcome(asking), outcome);
        // Made after `getAttribute` has run, so that the calls counted below are those of
        // `initialize`.
        const ClSpy spy;
        const int starting = started.initialize(request);
        // The area must be the same when it is asked of the chain that was set up as when it was
        // only asked for.
        EXPECT_EQ(starting == RESULT_OK ? areaOf(started.attribute()) : started.outcome(starting), outcome);
        EXPECT_EQ(started->isInitialized(), starting == RESULT_OK);
        if (starting == RESULT_OK) {
            // A command queue must exist exactly when the device was requested. Without this, a
            // device request that quietly ran on the CPU would pass, as the areas are the same. A
            // refused request is not held to it.
            EXPECT_EQ(spy.calls("clCreateCommandQueue") != 0, onDevice);
        }
    };
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "OpenCL" : "CPU");
        for (const auto& [picture, output, outcome] : adjustments) {
            SCOPED_TRACE(testing::Message() << picture.width << " x " << picture.height);
            AdjustRequest request =
                adjustRequest(picture.width, picture.height, COLOR_FORMAT_RGB_F32, COLOR_FORMAT_RGB_F32);
            // Only the output size is changed; the resizer's input size remains the picture's.
            request.resizer->output_width = output.width;
            request.resizer->output_height = output.height;
            // The local lambda hides the function of the same name above. Its host type can't be
            // deduced from the arguments, so its call operator has to be named to pass it.
            expectOutcome.operator()<Adjuster>(onDevice ? request.onDevice() : request, outcome, onDevice);
        }
        for (const auto& [frame, output, outcome] : developments) {
            SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height);
            DevelopRequest request = yt41Request(frame.width, frame.height, OUTPUT_REZ_FREE);
            // No input size is given: the picture to be fitted is the decoded frame.
            request.resizer = PlexaControlResizer{.output_width = output.width, .output_height = output.height};
            expectOutcome.operator()<Developer>(onDevice ? request.onDevice() : request, outcome, onDevice);
        }
    }
}

/// A picture that covers no pixel is refused where nothing else is: every other fault keeps its own answer. The colour
/// stage's refusal of a letterbox taller than its frame is the one that a sliver's answer replaces.
TEST(Validation, SliversKeepTheAnswersOfOtherFaults)
{
    const char* const pillar =
        "-5 Picture 3 x 16384 fitted into output 1 x 4 would be 0.000732 x 4 pixels, and cover no whole pixel";
    const char* const letterbox =
        "-5 Picture 16384 x 3 fitted into output 4 x 1 would be 4 x 0.000732 pixels, and cover no whole pixel";
    // Builds a picture too thin for its output and then adds a second fault. `spoil` runs last, so
    // it can overwrite anything set before it.
    const auto sliver = [](Size picture, Size output, void (*spoil)(AdjustRequest&)) {
        AdjustRequest request =
            adjustRequest(picture.width, picture.height, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16);
        request.resizer->output_width = output.width;
        request.resizer->output_height = output.height;
        spoil(request);
        return request;
    };
    const auto withDeviceOutput = [](AdjustRequest& r) { r.control.output_buffer_type = BUFFER_TYPE_GPU_BUFFER; };
    // A white of 1023 suits a 10-bit format, which leaves the format itself as the only colour
    // fault.
    const auto withR210Input = [](AdjustRequest& r) {
        r.color->input_format = COLOR_FORMAT_R210, r.color->in_white = 1023;
    };
    // These levels are answered differently by shape. In a pillar box they are found bad and
    // reported; in a letter box the sliver's own answer comes first.
    const auto withLevelsSwapped = [](AdjustRequest& r) { r.color->out_black = 100, r.color->out_white = 50; };
    // R210 comes in groups of 64 pixels, whose width the colour stage checks before the black lines.
    const auto withR210Output = [](AdjustRequest& r) {
        r.color->output_format = COLOR_FORMAT_R210, r.color->out_white = 1023;
    };
    // A pillar box's levels are the last colour module's, after the bars are painted.
    const char* const swapped = "-5 FormatConv: output white 50 must be greater than output black 100";
    // Each row has two faults, and the expected text says which one wins. Here expectOutcome can't
    // be used, since the first row's answers differ between the two entry points.
    const struct {
        AdjustRequest request;
        // What `getAttribute` must answer, and what `initialize` must.
        const char *asked, *started;
        // False for rows whose fault is the lack of a device, which a device request would cure.
        bool alsoOnDevice = true;
    } adjustments[] = {
        // Only an executor with a device sees that there is none.
        {sliver({3, 16384}, {1, 4}, withDeviceOutput), pillar, "-99 gpu_device_id must be specified", false},
        {sliver({16384, 3}, {4, 1}, withDeviceOutput), letterbox, letterbox, false},
        {sliver({3, 16384}, {1, 4}, withR210Input), "-5 Log2Linear: Input format 17 not available",
         "-5 Log2Linear: Input format 17 not available"},
        {sliver({16384, 3}, {4, 1}, withR210Input), "-5 Log2Linear: Input format 17 not available",
         "-5 Log2Linear: Input format 17 not available"},
        {sliver({3, 16384}, {1, 4}, withLevelsSwapped), swapped, swapped},
        {sliver({16384, 3}, {4, 1}, withLevelsSwapped), letterbox, letterbox},
        {sliver({3, 16384}, {1, 4}, withR210Output), "-5 FormatConv: width 1 not multiple of 64",
         "-5 FormatConv: width 1 not multiple of 64"},
        {sliver({16384, 3}, {4, 1}, withR210Output), "-5 ColorConv: width 4 not multiple of 64",
         "-5 ColorConv: width 4 not multiple of 64"},
    };
    // 64 x 1000 in 1 x 4 is 0.256 pixels wide, a sliver, but the marker's refusal must win.
    DevelopRequest marked = yt41Request(64, 1000, OUTPUT_REZ_FREE);
    marked.resizer =
        PlexaControlResizer{.output_width = 1, .output_height = 4, .marker_aspect_width = 4, .marker_aspect_height = 3};
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "OpenCL" : "CPU");
        for (const auto& [request, asked, started, alsoOnDevice] : adjustments) {
            if (onDevice && !alsoOnDevice)
                continue;
            Adjuster asking, starting;
            PlexaAttribute2 attribute{};
            EXPECT_EQ(asking.outcome(asking.getAttribute(onDevice ? request.onDevice() : request, attribute)), asked);
            EXPECT_EQ(starting.outcome(starting.initialize(onDevice ? request.onDevice() : request)), started);
        }
        // The request is already faulty, so the one row's `spoil` does nothing. expectRefusals
        // still puts it through both entry points.
        expectRefusals<Developer>(onDevice ? marked.onDevice() : marked,
                                  {{[](auto&) {}, "-5 Marker not available for public format"}});
    }
}

TEST(Validation, OpenCLObjectsNeedTheirDeviceAndContext)
{
    // The sound request has both a device and a context, and each row takes one away. The last row
    // also leaves a context without its device, as the first does, yet is answered for its output
    // buffer: that check comes before the general one.
    const Refusal<ColorAdjControl2> cases[] = {
        {[](auto& r) { r.control.opencl_device = nullptr; },
         "-5 OpenCL device must be specified when context is specified"},
        {[](auto& r) { r.control.opencl_context = nullptr, r.control.input_buffer_type = 1; },
         "-5 OpenCL device and context must be specified for CL buffer/image input"},
        {[](auto& r) { r.control.opencl_device = nullptr, r.control.output_buffer_type = 2; },
         "-5 OpenCL device and context must be specified for CL buffer/image output"},
    };
    expectRefusals<Adjuster>(adjustRequest(96, 8, COLOR_FORMAT_RGB_U16, COLOR_FORMAT_RGB_U16).onDevice(), cases);
}

TEST(Validation, TypesThatNameNoSize)
{
    Developer host;
    // The free resolution takes its output size from here, so the size of the output is not what
    // gets refused.
    const PlexaControlResizer resizer{.output_width = 64, .output_height = 64};
    // This control names its clip by a type number alone, with no image size beside it. The size
    // must then come from the type, and these types have none.
    const auto initialize = [&](uint32_t type) {
        const PlexaControlEx2 control{PROCESS_MODE_OPTIMIZED_MATRIX, type, OUTPUT_REZ_FREE};
        return host.outcome(host->initialize(&control, &resizer, nullptr));
    };
    EXPECT_EQ(initialize(2), "-5 output_resolution OUTPUT_REZ_FREE not available for bitstream_type internal err");
    // 769 is a real type, YT41, but its frames may be of many sizes, so the number alone yields 0
    // x 0.
    EXPECT_EQ(initialize(769), "-5 Invalid image size 0 x 0 with active size 0 x 0 for YT41_ZELT_BITSTREAM");
}

TEST(Validation, NullPointers)
{
    const DevelopRequest request = yt41Request(288, 176);
    const Picture frame(readTestData("yt41_v2_288x176.frame"));
    // Describes memory that belongs to `frame`, which must live as long as the buffer is used.
    PlexaBuffer buffer = toPlexaBuffer(frame);
    const void* bytes = buffer.address[0];
    // Already initialised, so that the `process` calls below are refused for their null pointer
    // and not for want of a chain.
    Developer host(request);
    // The entries are evaluated in the order written. The casts on nullptr choose among overloads,
    // which a bare nullptr would leave ambiguous.
    const int results[] = {
        host->initialize(static_cast<const PlexaControlEx*>(nullptr), nullptr, nullptr),
        host->getAttribute(&request.control, nullptr, nullptr, nullptr),
        host->process(nullptr, &buffer),
        host->process(&buffer, nullptr),
        host->getBitstreamType(bytes, 16, static_cast<int*>(nullptr)),
        host->getBitstreamGroup(bytes, 16, static_cast<BITSTREAM_GROUP*>(nullptr)),
        host->getBitstreamSize(bytes, OUTPUT_REZ_FULL, DEBAYER_STANDARD_QUALITY, nullptr),
        host->getBitstreamSize(bytes, &request.control.image_size, OUTPUT_REZ_FULL, DEBAYER_STANDARD_QUALITY, nullptr),
        host->isDeviceSupported(DEVICE_MODE_METAL, nullptr, nullptr),
        host->isSharpnessSupported(nullptr),
        host->isWLmodeSupported(nullptr),
    };
    // By reference, so that the address gives the index of the failing call in the message.
    for (const int& result : results)
        EXPECT_EQ(result, -5) << "call " << &result - results;
}

// Like Refusal, but for the buffers of one call on a host that is already set up. `spoil` may
// alter the descriptions or, through their addresses, the bytes themselves.
struct BufferRefusal {
    void (*spoil)(PlexaBuffer& in, PlexaBuffer& out);
    const char* outcome;
};

TEST(Validation, BuffersOfAFrameAndTheNextFrameIsUnharmed)
{
    // 202752 is 288 x 176 x 4, the bytes of one plane of 32-bit samples, and also the limit for
    // the input. The short inputs fail in turn at each stage: 15 bytes are too few to tell the
    // type, 47 too few for the header, and 48 pass as a header but leave the decoder nothing to
    // read.
    const BufferRefusal cases[] = {
        {[](auto& in, auto&) { in.address[0] = nullptr; }, "-5 Input data address[0] cannot be NULL"},
        {[](auto& in, auto&) { in.size[0] = 202753; }, "-5 Input data size[0] 202753 exceeds max buffer size 202752"},
        {[](auto& in, auto&) { in.size[0] = 0; }, "-5 Input data size[0] cannot be 0"},
        {[](auto& in, auto&) { in.size[0] = 15; }, "-4 Invalid bitstream type"},
        {[](auto& in, auto&) { in.size[0] = 47; }, "-4 Input data size[0] 47 is less than the frame header"},
        {[](auto& in, auto&) { in.size[0] = 48; }, "-4 Decoder: Invalid codestream."},
        {[](auto& in, auto&) { static_cast<char*>(in.address[0])[3] = 'a'; },
         "-4 Not bitstream type YT41_ZELT_BITSTREAM"},
        {[](auto&, auto& out) { out.address[1] = nullptr; }, "-5 Output data address[1] cannot be NULL"},
        {[](auto&, auto& out) { --out.size[2]; }, "-5 Output buffer size[2] 202751 is less than data size 202752"},
        {[](auto&, auto& out) { out.address[0] = static_cast<char*>(out.address[0]) + 8; },
         "-5 BufferManager(100): Buffer address must be aligned 16 Byte boundary"},
    };
    const std::vector<uint8_t> frame = readTestData("yt41_v2_288x176.frame");
    Developer host(yt41Request(288, 176));
    // Taken before any fault, as the picture that the host must still produce after each of them.
    const Picture expected = host.develop(frame);
    for (const auto& [spoil, outcome] : cases) {
        // New pictures for each row. One row overwrites a byte of the input itself, which must not
        // reach `frame` or the rows after it.
        const Picture input(frame), output = host.blankOutput();
        PlexaBuffer in = toPlexaBuffer(input), out = toPlexaBuffer(output);
        spoil(in, out);
        EXPECT_EQ(host.outcome(host->process(&in, &out)), outcome);
        // The same host, not a new one: a refused call must leave the chain able to give an
        // identical picture from a good frame.
        EXPECT_EQ(host.develop(frame), expected);
    }
}

TEST(Validation, BuffersOfAnAdjustment)
{
    // 512 is 16 x 8 x 4 bytes, for R10K and for BGRA_U8 alike. The first row spoils nothing and
    // proves the buffers sound, so the later refusals are due to their faults. Input sizes must
    // match exactly, even the 0 of a plane that the format doesn't have, whereas the output is
    // refused here for being too small.
    const BufferRefusal cases[] = {
        {[](auto&, auto&) {}, "0"},
        {[](auto& in, auto&) { in.address[0] = nullptr; },
         "-5 Input data address[0] cannot be NULL for input data size 512"},
        {[](auto& in, auto&) { ++in.size[0]; }, "-5 Specified data size[0] 513 does not match 512"},
        {[](auto& in, auto&) { in.size[2] = 1; }, "-5 Specified data size[2] 1 does not match 0"},
        {[](auto&, auto& out) { --out.size[0]; }, "-5 Output buffer size[0] 511 is less than data size 512"},
    };
    Adjuster host(adjustRequest(16, 8, COLOR_FORMAT_R10K, COLOR_FORMAT_BGRA_U8));
    for (const auto& [spoil, outcome] : cases) {
        // The input's content doesn't matter, as only the result code and text are compared.
        const Picture input(VideoFormat::R10k, 16, 8), output = host.blankOutput();
        PlexaBuffer in = toPlexaBuffer(input), out = toPlexaBuffer(output);
        spoil(in, out);
        EXPECT_EQ(host.outcome(host->adjust(&in, &out)), outcome);
    }
}

} // namespace
} // namespace talvo_plexa::test
