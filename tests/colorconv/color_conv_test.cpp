// What the colour module accepts and refuses, and its life cycle.
#include "colorconv/color_conv.h"
#include "tests/colorconv/color_model.h"

#include <cmath>

namespace talvo_plexa::test {
namespace {

using enum ModuleStatus;
using enum VideoFormat;

// Built on first use and kept until the program ends, because a request copies pointers into its
// tables and not the tables themselves.
const TestLook& look()
{
    static const TestLook instance;
    return instance;
}

/// A valid request for the adjustment kind, with every stage on.
struct Request {
    CommonParam common;
    // Sixteen-bit levels are 16 and 235 scaled up by 256, so 4096 and 60160. The output keeps them
    // and the messages below quote them, while `setInput` replaces those of the input.
    ColorConvAdjustmentParam param = look().adjustment(RgbU16, RgbU16);
    ColorConvKind kind = ColorConvKind::Adjustment;

    Request() { setInput(RgbU16, 96); }

    // Levels 64 and 940 suit ten-bit and sixteen-bit inputs alike. A case that wants other input
    // levels has to set them after this call, which overwrites both.
    void setInput(VideoFormat format, uint32_t width)
    {
        common.srcDesc = describeStripes(format, common.dstBufferType, width, 9, 4).value();
        param.in_black = 64;
        param.in_white = 940;
    }
    // The buffer types are changed before `setInput`, since the source is described for the type
    // that `common` holds at that moment.
    void useDevice(VideoFormat format, uint32_t width)
    {
        static const ClResource resource;
        common.srcBufferType = common.dstBufferType = BufferType::ClBuffer;
        common.clResource = &resource;
        setInput(format, width);
    }
};

struct Outcome {
    ModuleStatus status;
    std::string message;
    ModuleOutputInfo info;
};

Outcome describe(const Request& request)
{
    const ColorConvDevelopmentParam development{request.param};
    // The module gets an untyped pointer, so the kind it is created with has to match the struct
    // chosen here. Otherwise it would read the block as the wrong type.
    const void* block =
        request.kind == ColorConvKind::Adjustment ? static_cast<const void*>(&request.param) : &development;
    const ModulePtr module = createColorConv(request.kind);
    ModuleOutputInfo info;
    const ModuleStatus status = module->getOutputInfo(&request.common, block, &info);
    return {status, module->getErrorMessage(), info};
}

// Each case changes a valid request and expects the exact text of the answer. Where two things are
// wrong, the text shows which is judged first: a curve and a cube of size 1 give the curve's
// message. With 9 rows, 4 black lines at each end leave one row of picture, and 5 can't fit. Cut
// to 16 bits, level 65545 would become 9 and black 70000 would become 4464 and pass, so their
// messages prove that the full values are compared.
TEST(ColorConv, ValidatesItsParameters)
{
    using R = Request&;
    // A constant expression, so the lambdas can name it without a capture, which would stop them
    // converting to plain function pointers.
    constexpr auto kDevelopment = ColorConvKind::Development;
    // An empty message stands for a request that is accepted.
    const std::pair<void (*)(R), std::string> cases[] = {
        {[](R r) { r.param.num_threads = 0; }, "Invalid number of threads 0"},
        {[](R r) { r.useDevice(RgbU16, 96), r.param.num_threads = 0; }, ""},
        {[](R r) { r.setInput(Rgba8, 96); }, "Input format 11 not available"},
        {[](R r) { r.common.srcDesc.plane[0].size = 0; }, "Invalid src plane 0"},
        {[](R r) { r.common.srcDesc.plane[2].height = 8; }, "Invalid src palne 2 width / height"},
        {[](R r) { r.common.srcDesc.plane[1].size /= 2; }, "Invalid src plane 1 buffer size"},
        {[](R r) { r.param.output_format = Bitstream; }, "Output format 2 not available"},
        {[](R r) { r.param.output_format = RgbU16Packed; }, "Output format 9 not available"},
        {[](R r) { r.param.output_format = R210; }, "width 96 not multiple of 64"},
        {[](R r) { r.param.black_lines = 4; }, ""},
        {[](R r) { r.param.black_lines = 5; }, "too many black lines 5 specified for image height 9"},
        {[](R r) { r.param.in_white = 64; }, "input white 64 must be greater than input black 64"},
        {[](R r) { r.setInput(RgbF32, 96), r.param.in_white = 64; }, ""},
        {[](R r) { r.setInput(V210, 96), r.param.in_white = 1024; }, "Invalid input white 1024 for input format"},
        {[](R r) { r.param.out_white = 9; }, "output white 9 must be greater than output black 4096"},
        {[](R r) { r.param.output_format = Bgra8; }, "Invalid output white 60160 for output format"},
        // Levels are judged as given, beyond 16 bits too.
        {[](R r) { r.param.out_white = 65545; }, "Invalid output white 65545 for output format"},
        {[](R r) { r.param.in_black = 70000, r.param.in_white = 65535; },
         "input white 65535 must be greater than input black 70000"},
        {[](R r) { r.setInput(RgbF32, 96), r.param.in_black = 70000, r.param.in_white = 1; }, ""},
        {[](R r) { r.setInput(V210, 96), r.param.flip_h = true; }, "Input format 18 doesn't support flip_h"},
        {[](R r) { r.kind = kDevelopment, r.setInput(Yuv422U16, 96); }, "Input format 16 not available"},
        {[](R r) { r.kind = kDevelopment, r.param.output_format = RgbF16; }, "Output format 7 not available"},

        {[](R r) { r.param.hdr2_lut1d.size = 65537; }, "Invalid lut1d size 65537"},
        {[](R r) { r.param.input_luty.size = 1, r.param.oct_lut3d.size = 1; }, "Invalid lut1d size 1"},
        {[](R r) { r.param.oct_lut1d.table_r = nullptr; }, "Invalid lut1d table[0]"},
        {[](R r) { r.param.oct_lut1d = {}, r.param.copt_lut3d.table = nullptr; }, ""},
        {[](R r) { r.param.ict_lut3d.size = 67; }, "Invalid lut3d cube size 67"},
        {[](R r) { r.param.oct_lut3d.table = nullptr; }, "Invalid lut3d table"},
        {[](R r) { r.param.ict_lut3d.table += 2; }, "lut3d table must be 16 byte aligned"},
        {[](R r) { r.param.hdr_luty.in_max = 0; }, "Invalid lut1d input range 0 to 0"},
        {[](R r) { r.param.hdr_luty.in_max = -1; }, "Invalid lut1d input range 0 to -1"},
        {[](R r) { r.param.hdr_luty.in_max = 1e-36f; }, "Invalid lut1d input range 0 to 1e-36"},
        {[](R r) { r.param.hdr_luty.in_min = -INFINITY; }, "Invalid lut1d input range -inf to 1"},
        {[](R r) { r.param.oct_lut3d.in_min = NAN; }, "Invalid lut3d input range nan to 1"},
        {[](R r) { r.param.oct_lut3d.in_min = -3e38f, r.param.oct_lut3d.in_max = 3e38f; },
         "Invalid lut3d input range -3e+38 to 3e+38"},
        {[](R r) { r.param.asccdl.asccdl_norm = -0.0f; }, "asccdl normalization value cannot be 0"},
        {[](R r) { r.param.asccdl.asccdl_norm = NAN; }, "asccdl normalization value cannot be NaN"},
        {[](R r) { r.param.asccdl.slope_b = NAN; },
         "slope value nan for component 2 must be equal to or greater than 0.0"},
        {[](R r) { r.param.asccdl.power_g = 0; }, "power value 0.000000 for component 1 must be greater than 0.0"},
        {[](R r) { r.param.asccdl.offset_r = NAN; }, "offset value for component 0 cannot be NaN"},
        {[](R r) { r.param.asccdl.sat = -1; }, "saturation value -1.000000 must be equal to or greater than 0.0"},
        {[](R r) { r.param.asccdl.sat = r.param.asccdl.slope_r = 0; }, ""},

        {[](R r) { r.setInput(Yuv422U16SemiPlanar, 97); }, "width 97 not multiple of 2"},
        {[](R r) { r.useDevice(Yuv422U16, 97); }, "width 97 not multiple of 2"},
        {[](R r) { r.useDevice(Yuv422U16, 98); }, ""},
        {[](R r) { r.useDevice(V210, 98); }, "width 98 not multiple of 4"},
        {[](R r) { r.useDevice(RgbU16, 97), r.param.flip_h = true; }, ""},
        {[](R r) { r.useDevice(RgbU16, 97), r.param.flip_h = r.param.disable_aos = true; },
         "width 97 not multiple of 4"},
        {[](R r) { r.setInput(R10k, 1 << 26), r.param.output_format = BgraF32; }, "Output image 67108864x9 too large"},
    };
    for (const auto& [change, message] : cases) {
        Request request;
        change(request);
        const Outcome outcome = describe(request);
        EXPECT_EQ(outcome.message, message);
        EXPECT_EQ(outcome.status, message.empty() ? Ok : InvalidParameter) << message;
    }
}

// The sizes are those of a stripe of four rows, while the heights are the whole image's. Luma
// takes 4 * 100 two-byte samples, 800 bytes, and each chroma plane 4 * 50, 400 bytes, though its
// width is still given as 100.
TEST(ColorConv, DescribesItsOutputAndMemory)
{
    Request request;
    request.setInput(V210, 100);
    request.param.output_format = Yuv422U16;
    const ModuleOutputInfo info = describe(request).info;
    const VideoBufferDesc expected{Yuv422U16, BufferType::Host, {{{800, 100, 9}, {400, 100, 9}, {400, 100, 9}}}};
    EXPECT_EQ(info.desc, expected);
    EXPECT_EQ(info.hostBytes, 36'799'488u);

    request.param.copt_lut3d.enable = false;
    EXPECT_EQ(describe(request).info.hostBytes, 0u);
}

// One module is asked twice. A refused `initialize` leaves it uninitialised, so the second call is
// judged by its own buffer type. An "Already initialized" answer would be `Unsupported` too, which
// is why the state is checked as well.
TEST(ColorConv, NeedsItsDevice)
{
    Request request;
    const ModulePtr module = createColorConv(request.kind);
    request.common.dstBufferType = BufferType::ClBuffer;
    EXPECT_EQ(module->initialize(&request.common, &request.param), ClError);
    EXPECT_STREQ(module->getErrorMessage(), "CL resource not specified");

    request.common.dstBufferType = BufferType::MetalBuffer;
    EXPECT_EQ(module->initialize(&request.common, &request.param), Unsupported);
    EXPECT_EQ(module->getState(), ModuleState::Uninitialized);
}

/// An initialised module, and a frame in one stripe.
class ColorConvStripe : public testing::Test {
protected:
    // `Request` starts out with a source 96 wide, so the real picture's description has to replace
    // it before `initialize` sees it.
    void SetUp() override
    {
        request_.common.srcDesc = input_.desc();
        ASSERT_EQ(module_->initialize(&request_.common, &request_.param), Ok);
    }

    // The buffer borrows the picture's memory, so the picture must outlive it. The description is
    // a copy that a test may spoil without harming the picture.
    static FixedVideoBuffer wrap(Picture& picture)
    {
        FixedVideoBuffer buffer;
        buffer.desc = picture.desc();
        for (uint32_t p = 0; p < picture.planeCount(); ++p)
            buffer.planes[p].address = picture.bytes(p).data();
        buffer.setStripe(0, picture.height(), true);
        return buffer;
    }

    // A null block keeps the parameters accepted last and readies the module for one more
    // `process`. The result of `setParam` is dropped, since the tests look at what `process` then
    // says.
    ModuleStatus runFrame()
    {
        module_->setParam(nullptr);
        return module_->process(nullptr, &src_, &dst_);
    }

    Request request_;
    Picture input_ = Picture(RgbU16, 64, 4).fillWithNoise<uint16_t>(0, 1024), output_{RgbU16, 64, 4};
    // These wrap the two pictures while the fixture is being constructed, so they must be declared
    // after them.
    FixedVideoBuffer src_ = wrap(input_), dst_ = wrap(output_);
    ModulePtr module_ = createColorConv(ColorConvKind::Adjustment);
};

TEST_F(ColorConvStripe, KeepsTheOrderOfCalls)
{
    EXPECT_EQ(module_->initialize(&request_.common, &request_.param), Unsupported);
    EXPECT_STREQ(module_->getErrorMessage(), "Already initialized");
    EXPECT_EQ(runFrame(), Ok);
    EXPECT_EQ(module_->process(nullptr, &src_, &dst_), Unsupported);
    EXPECT_STREQ(module_->getErrorMessage(), "Cannot process() before setParam()");

    // Without workers, a stripe must not pass for converted.
    EXPECT_EQ(module_->uninitialize(), Ok);
    EXPECT_EQ(runFrame(), InvalidState);
    EXPECT_STREQ(module_->getErrorMessage(), "Failed to run cpp adjustment kernel");
}

// A refused block must leave the accepted one in force. Two are refused after one is accepted, and
// the frame still has to show the accepted cube and vertical flip.
TEST_F(ColorConvStripe, TakesANewBlockButNotANewFormat)
{
    // A cube larger than the first one.
    AlignedBuffer<float> cube;
    // Four floats for each of 21 * 21 * 21 entries, against 20 a side in the look's cube. The
    // buffer has to live until the frame is converted.
    ASSERT_TRUE(cube.allocate(4 * 21 * 21 * 21));
    for (size_t i = 0; i < cube.size(); ++i)
        cube[i] = static_cast<float>(i) / static_cast<float>(cube.size());
    ColorConvAdjustmentParam accepted = request_.param;
    accepted.copt_lut3d = {true, cube.data(), 21, 0.0f, 1.0f};
    accepted.flip_v = true;
    EXPECT_EQ(module_->setParam(&accepted), Ok);

    ColorConvAdjustmentParam refused = request_.param;
    refused.output_format = RgbF32;
    EXPECT_EQ(module_->setParam(&refused), InvalidState);
    refused = request_.param;
    refused.black_lines = 3;
    EXPECT_EQ(module_->setParam(&refused), InvalidParameter);

    ASSERT_EQ(runFrame(), Ok);
    EXPECT_TRUE(matchesModel(input_, output_, accepted));
}

// Each plane here has 64 x 4 sixteen-bit samples, 512 bytes. An address moved by 8 misses a
// 16-byte boundary, 511 bytes end inside a sample, and 128 hold one row of the four. As R10k the
// source has a single plane, so the bytes of plane 1 are too many. Moving by 16 keeps the common
// alignment and fails only the stricter one of R210.
TEST_F(ColorConvStripe, RefusesBadBuffers)
{
    using B = FixedVideoBuffer&;
    static constexpr auto shift = [](void*& address, int bytes) { address = static_cast<char*>(address) + bytes; };
    const std::pair<void (*)(B, B), const char*> cases[] = {
        {[](B, B dst) { dst.desc.format = SingleBayerU16; }, "Invalid dst format()"},
        {[](B, B dst) { dst.desc.bufferType = BufferType::ClBuffer; }, "Invalid memory object"},
        {[](B src, B) { src.planes[1].address = nullptr; }, "Invalid src data"},
        {[](B src, B) { shift(src.planes[2].address, 8); }, "src buffer not 16 byte aligned"},
        {[](B src, B) { src.planes[0].dataSize = 0; }, "Invalid src data size 0 at plane 0"},
        {[](B src, B) { src.desc.format = R10k; }, "Invalid src data size 512 at plane 1"},
        {[](B src, B) { src.planes[1].dataSize = 511; }, "src data size 511 not multiple of 2"},
        {[](B src, B) { src.planes[2].dataSize = 128; }, "Invalid src data size"},
        {[](B, B dst) { dst.planes[2].address = nullptr; }, "Invalid dst data"},
        {[](B, B dst) { dst.desc.format = R210, shift(dst.planes[0].address, 16); }, "dst buffer not 256 byte aligned"},
    };
    for (const auto& [change, message] : cases) {
        src_ = wrap(input_);
        dst_ = wrap(output_);
        change(src_, dst_);
        EXPECT_EQ(runFrame(), InvalidState) << message;
        EXPECT_STREQ(module_->getErrorMessage(), message);
    }
    // No refused frame may have written anything, so after all the cases the output still equals a
    // new picture.
    EXPECT_EQ(output_, Picture(RgbU16, 64, 4));
}

} // namespace
} // namespace talvo_plexa::test
