/*
 * Runs the CPU demosaic on synthetic mosaics and checks its output in several ways: against a slow
 * reference model, against recorded checksums, on flat and ramp scenes with known answers, and
 * against itself under other thread counts and stripe heights. The parameterized tests repeat for
 * each row of kMethods, which pairs a mosaic format and mode with the tolerances and values
 * expected of it. Most build a chain holding only this module and feed it a whole picture. The
 * plain tests drive the module by hand to pin down its states, its refusals and its stripe timing,
 * and one checks the inverse tone table alone.
 */
#include "debayer/cpu/cpu_debayer.h"

#include "debayer/cpu/tone_tables.h"
#include "tests/debayer/demosaic_models.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <pthread.h>

namespace talvo_plexa::test {
namespace {

using enum DebayerMode;
constexpr VideoFormat kSingle = VideoFormat::SingleBayerU16;
constexpr VideoFormat kDouble = VideoFormat::DoubleBayerU16;

// One way to demosaic, with all that the tests expect of it. The tests take their black, white and
// noise from here, so changing those invalidates flatValue and interiorChecksum.
struct Method {
    const char* name;
    VideoFormat format;
    DebayerMode mode;
    ToneCurve curve;
    double tolerance; ///< Against the model; on a curve, half a step of its inverse table.
    // Without a curve this is (2560 - 512) / (6023 - 512) = 2048 / 5511 = 0.3716204. The curved
    // methods differ in the fifth decimal because their inverse goes through a table of finite
    // steps.
    float flatValue;  ///< Of the code 2560.
    // Covers exact bits, so even a reordered sum that stays within the tolerance can change it.
    uint64_t interiorChecksum;

    DebayerModuleParam param(uint32_t threads = 1) const
    {
        return {.mode = mode, .black = 512, .white = 6023, .threads = threads, .sub = curve};
    }

    Picture noise(uint32_t width, uint32_t height, uint32_t seed = 0) const
    {
        // The codes reach past both ends of the range: 0 lies below black at 512 and 7000 above
        // white at 6023, so results below 0 and above 1 are exercised too.
        return Picture(format, width, height).fillWithNoise<uint16_t>(0, 7000, seed);
    }
};

// GoogleTest finds this by argument-dependent lookup and, through PrintToStringParamName, also
// names the test instances with it. The names must therefore be unique and hold only letters,
// digits and underscores.
void PrintTo(const Method& method, std::ostream* out)
{
    *out << method.name;
}

// The curves given to the standard and double-resolution cores must have no effect.
constexpr Method kMethods[] = {
    {"DoubleStandard", kDouble, Standard, ToneCurve::Power, 2e-6, 0.3716204f, 8480813288637978071u},
    {"DoubleHighLinear", kDouble, HighQuality, ToneCurve::Linear, 5e-6, 0.3716204f, 1236461680812215572u},
    {"DoubleHighPower", kDouble, HighQuality, ToneCurve::Power, 5e-4, 0.3716454f, 12522771665423326828u},
    {"DoubleResolution", kDouble, DoubleResolution, ToneCurve::Power, 1e-5, 0.3716204f, 6762612288610461300u},
    {"SingleStandard", kSingle, Standard, ToneCurve::Logarithmic, 2e-6, 0.3716204f, 4976977502629025778u},
    {"SingleHighLinear", kSingle, HighQuality, ToneCurve::Linear, 5e-6, 0.3716204f, 10660445474178953654u},
    {"SingleHighLog", kSingle, HighQuality, ToneCurve::Logarithmic, 2e-3, 0.3716480f, 14357491199179339269u},
};

// Builds a new chain for each call, so nothing carries over between two results that a test
// compares.
Picture demosaic(const Picture& mosaic, const DebayerModuleParam& param, uint32_t stripeRows = 64)
{
    TestChain chain(mosaic, {.stripeRows = stripeRows});
    chain.add("CpuDebayer", createCpuDebayer(), BufferType::Host, param);
    return chain.run(mosaic);
}

class CpuDebayerMethod : public testing::TestWithParam<Method> {};

INSTANTIATE_TEST_SUITE_P(All, CpuDebayerMethod, testing::ValuesIn(kMethods), testing::PrintToStringParamName());

TEST_P(CpuDebayerMethod, BothFormsMatchTheModel)
{
    // Some are narrower or shorter than a core reaches, where a mirror image is not enough. At an odd width the last
    // column of a single-Bayer mosaic has no sites of its own.
    const Method& method = GetParam();
    const std::pair<uint32_t, uint32_t> sizes[] = {{2, 26},  {40, 26}, {42, 26}, {44, 26},
                                                   {46, 26}, {47, 26}, {44, 2},  {6, 6}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        const Picture mosaic = method.noise(width, height);
        std::vector<Picture> outputs;
        // On a machine without SSSE3 the minimum falls back to SSE2, and the comparison of the two
        // outputs then compares a form with itself.
        for (const InstructionSet set : {InstructionSet::Sse2, std::min(InstructionSet::Ssse3, bestInstructionSet())}) {
            // The limit holds for this scope, so it must be declared before the module is created
            // and outlive the run.
            const InstructionSetLimit limit(set);
            TestChain chain(mosaic, {.copyInput = false});
            const ICoreModule* module = chain.add("CpuDebayer", createCpuDebayer(), BufferType::Host, method.param());
            outputs.push_back(chain.run(mosaic));
            // Double resolution reports SSE2 even where the limit allows more, so both of its
            // outputs come from the same form.
            EXPECT_EQ(static_cast<const CpuDebayer*>(module)->instructionSet(),
                      method.mode == DoubleResolution ? InstructionSet::Sse2 : set);
        }
        // One output is measured against the model and the other must equal it bit for bit, which
        // holds both to the same tolerance.
        EXPECT_LT(maxDifference<float>(outputs[0], modelDemosaic(mosaic, method.param())), method.tolerance);
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

/// FNV-1a over the bits of every sample more than `border` pixels inside the picture.
uint64_t checksumOfInterior(const Picture& picture, uint32_t border)
{
    // These are the 64-bit FNV offset basis and, below, its prime. Each step mixes in a whole
    // 32-bit sample instead of a byte, so the result differs from an ordinary FNV-1a over the same
    // memory.
    uint64_t hash = 0xcbf29ce484222325;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // The border is added to y rather than taken from the height, since the unsigned
        // difference would wrap for a picture smaller than the border.
        for (uint32_t y = border; y + border < picture.height(p); ++y) {
            const float* row = picture.row<float>(p, y);
            for (uint32_t x = border; x + border < picture.width(p); ++x)
                hash = (hash ^ std::bit_cast<uint32_t>(row[x])) * 0x100000001b3;
        }
    }
    return hash;
}

TEST_P(CpuDebayerMethod, KeepsTheInteriorOfANoisyPictureAsItWas)
{
    // Recorded before the picture's edges were mirrored; no core reaches 16 image pixels.
    const Method& method = GetParam();
    const Picture output = demosaic(method.noise(202, 60, 7), method.param(3));
    // The border counts output pixels, and at double resolution 16 image pixels are 32 of them. Of
    // 202 x 60, that leaves 170 x 28 image pixels in the sum.
    const uint32_t border = method.mode == DoubleResolution ? 32 : 16;
    EXPECT_EQ(checksumOfInterior(output, border), method.interiorChecksum);
}

/// Samples a scene, in codes by image row and column, where each sample of the mosaic lies.
Picture mosaicOf(VideoFormat format, uint32_t width, uint32_t height,
                 const std::function<double(double, double)>& scene)
{
    return Picture(format, width, height).fill<uint16_t>([&](uint32_t plane, uint32_t x, uint32_t y) {
        if (format == kSingle) {
            // Plane row y holds image rows 2y, with the reds and the greens of odd columns, and 2y + 1.
            const bool lower = plane == kBluePlane || (plane == kGreenPlane && x % 2 == 0);
            // For example, green x = 3 in plane row 2 lies at image row 4, column 3, while blue x
            // = 1 in that plane row lies at row 5, column 3.
            return scene(2.0 * y + lower, plane == kGreenPlane ? x : 2.0 * x + (plane == kBluePlane));
        }
        if (plane == kGreenPlane)
            return scene(y, x);
        // A site lies at the top left corner of its pixel, and is red where row and column add up to an even number.
        const bool lower = (x % 2 == 0) == (plane == kBluePlane);
        // Red x = 3 in plane row 1 has an odd column and so takes the lower image row, 3. The
        // scene is read at (2.5, 2.5), the corner of that pixel.
        return scene(2.0 * y + lower - 0.5, x - 0.5);
    });
}

/// Widths that are and are not a multiple of the strip width, at one thread and at three (strips of 80 columns).
constexpr uint32_t kWidths[] = {240, 230, 231};
constexpr uint32_t kThreads[] = {1, 3};

TEST_P(CpuDebayerMethod, KeepsAFlatMosaicFlatToTheEdges)
{
    const Method& method = GetParam();
    for (const uint32_t width : kWidths) {
        if (method.format == kSingle && width % 2 != 0)
            continue;
        const Picture mosaic = mosaicOf(method.format, width, 38, [](double, double) { return 2560; });
        for (const uint32_t threads : kThreads) {
            // Stripes of 16 rows cut the 38 rows into 16, 16 and 6, so the seams between stripes
            // and a short last one are covered along with the picture's edges.
            const Picture output = demosaic(mosaic, method.param(threads), 16);
            const Picture flat = Picture(output.desc()).fill<float>([&](auto...) { return method.flatValue; });
            EXPECT_LT(maxDifference<float>(output, flat), 1e-6) << width << " wide, " << threads << " threads";
        }
    }
}

TEST_P(CpuDebayerMethod, KeepsARampStraightToTheEdges)
{
    // A site of the double-Bayer mosaic lies half a pixel off, so its ramps rise by two codes a pixel.
    const Method& method = GetParam();
    const DebayerModuleParam param = method.param();
    // The mosaic stores whole codes. At half a pixel off, a slope of 1 would lose its half code to
    // truncation, while a slope of 2 keeps it whole.
    const double slope = method.format == kDouble ? 2 : 1, code = 1.0 / (param.white - param.black);
    const int scale = method.mode == DoubleResolution ? 2 : 1;
    for (const bool across : {true, false}) {
        const auto ramp = [&](double t, double c) { return 2000 + slope * (across ? c : t); };
        for (const uint32_t width : kWidths) {
            if (method.format == kSingle && width % 2 != 0)
                continue;
            const Picture mosaic = mosaicOf(method.format, width, 38, ramp);
            // An output pixel at double resolution lies at a site, a green, or half way between them.
            const auto expected = [&](uint32_t, uint32_t x, uint32_t y) {
                // At scale 1 this is the pixel itself. At scale 2, output rows 0 and 1 fall at
                // -0.25 and 0.25 of the image.
                const double t = (y - (scale - 1) * 0.5) / scale, c = (x - (scale - 1) * 0.5) / scale;
                return static_cast<float>((ramp(t, c) - param.black) * code);
            };
            for (const uint32_t threads : kThreads) {
                const Picture output = demosaic(mosaic, method.param(threads), 16);
                // The limit is the rise over one image pixel, so an edge that repeats or skips a
                // pixel does not pass.
                EXPECT_LT(maxDifference<float>(output, Picture(output.desc()).fill<float>(expected)), slope * code)
                    << (across ? "across, " : "down, ") << width << " wide, " << threads << " threads";
            }
        }
    }
}

TEST_P(CpuDebayerMethod, DoesNotDependOnTheThreadCount)
{
    // 136 ends inside a margin; 230 is ragged; 2200 is cut into several strips for one thread too.
    const Method& method = GetParam();
    for (const uint32_t width : {136u, 230u, 2200u}) {
        const Picture mosaic = method.noise(width, 12);
        const Picture single = demosaic(mosaic, method.param(1));
        // The outputs must be identical, not just close: a sample may not depend on which strip
        // computed it. Zero threads and far more threads than a narrow picture can use must work
        // as well.
        for (const uint32_t threads : {0u, 3u, 8u, 40u})
            EXPECT_EQ(demosaic(mosaic, method.param(threads)), single) << width << " wide, " << threads << " threads";
    }
}

TEST_P(CpuDebayerMethod, ANarrowRaggedLastStripStaysInsideItsRows)
{
    const Method& method = GetParam();
    const Picture mosaic = method.noise(118, 16);
    TestChain chain(mosaic, {.copyInput = false});
    chain.add("CpuDebayer", createCpuDebayer(), BufferType::Host, method.param(4));
    // The model knows no strips, so a wrong sample at the ragged right edge shows here even if
    // each thread count made the same mistake.
    EXPECT_LT(maxDifference<float>(chain.run(mosaic), modelDemosaic(mosaic, method.param())), method.tolerance);
}

TEST_P(CpuDebayerMethod, StripesShorterThanTheLatencyGiveTheSamePicture)
{
    // In stripes of 16 and of 32 rows only the last, of 2 rows, is short.
    const Method& method = GetParam();
    const Picture mosaic = method.noise(48, 66);
    // A stripe of 128 rows holds all 66, so the reference is made in one piece.
    const Picture whole = demosaic(mosaic, method.param(2), 128);
    for (const uint32_t stripeRows : {2u, 4u, 6u, 16u, 32u})
        EXPECT_EQ(demosaic(mosaic, method.param(2), stripeRows), whole) << stripeRows;
}

TEST_P(CpuDebayerMethod, AFrameLeavesNothingBehindForTheNext)
{
    const Method& method = GetParam();
    // Two rows fit in a single stripe, and 40 need three, of 16, 16 and 8 rows. State left over
    // from either course would show in the next frame.
    for (const uint32_t height : {2u, 40u}) {
        const Picture a = method.noise(72, height, 1), b = method.noise(72, height, 2);
        TestChain chain(a, {.stripeRows = 16});
        chain.add("CpuDebayer", createCpuDebayer(), BufferType::Host, method.param(3));
        const Picture first = chain.run(a);
        // Shows that the second picture really gives another result. If it did not, finding the
        // first result again below would prove nothing.
        EXPECT_NE(chain.run(b), first);
        EXPECT_EQ(chain.run(a), first);
    }
}

TEST(CpuDebayer, WritesEachStripeWhenTheNextArrives)
{
    constexpr uint32_t kWidth = 32, kHeight = 36, kStripe = 16;
    Picture mosaic(kDouble, kWidth, kHeight);
    CommonParam common{.srcDesc = mosaic.desc()};
    // The size of the green plane is cut down to one stripe, and the module derives the rows of
    // its output stripes from it: 16 in, 32 out.
    common.srcDesc.plane[kGreenPlane].size = kStripe * mosaic.lineBytes(kGreenPlane);
    const DebayerModuleParam param{.mode = DoubleResolution};

    CpuDebayer module;
    ModuleOutputInfo info;
    ASSERT_EQ(module.getOutputInfo(&common, &param, &info), ModuleStatus::Ok);
    EXPECT_EQ(info.desc, describeStripes(VideoFormat::RgbF32, BufferType::Host, 2 * kWidth, 2 * kHeight, 2 * kStripe));
    EXPECT_EQ(info.heldInputBuffers, 1u);
    EXPECT_EQ(info.hostBytes, 350 * kWidth);

    Picture stripe(VideoFormat::RgbF32, 2 * kWidth, 2 * kStripe);
    FixedVideoBuffer src, dst;
    src.desc = common.srcDesc;
    dst.desc = info.desc;
    // The destination has room for one stripe of 32 rows, not for the frame. The line offsets
    // checked below still count rows of the frame and run up to 64.
    dst.stripeLocal = true;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        // The address is never advanced, so each call reads the top rows of the mosaic again. That
        // does no harm because only row counts and states are checked.
        src.planes[p].address = mosaic.bytes(p).data();
        dst.planes[p].address = stripe.bytes(p).data();
    }

    ASSERT_EQ(module.initialize(&common, &param), ModuleStatus::Ok);
    // The order matters from here on. A second initialization is refused, as is processing before
    // setParam has started a frame. Only the null parameter starts one, and a frame cannot end
    // before it has received a stripe.
    EXPECT_EQ(module.initialize(&common, &param), ModuleStatus::InvalidState);
    EXPECT_EQ(module.process(nullptr, &src, &dst), ModuleStatus::InvalidState);
    EXPECT_EQ(module.setParam(&param), ModuleStatus::InvalidState);
    ASSERT_EQ(module.setParam(nullptr), ModuleStatus::Ok);
    EXPECT_EQ(module.process(nullptr, nullptr, &dst), ModuleStatus::InvalidState);

    using enum ModuleState;
    // The output runs one call behind the input. The first 16 rows yield nothing, the next 16
    // release the first as 32 output rows, and the last 4 release the second. The call without a
    // source flushes those 4 as 8 rows, completing 64 + 8 = 72, twice the height of 36.
    const struct {
        uint32_t rowsIn, firstRowOut, rowsOut;
        ModuleState state;
    } calls[] = {{16, 0, 0, Streaming}, {16, 0, 32, Streaming}, {4, 32, 32, Draining}, {0, 64, 8, Idle}};
    for (const auto& call : calls) {
        src.setDataSize(kGreenPlane, call.rowsIn * src.lineBytes(kGreenPlane));
        ASSERT_EQ(module.process(nullptr, call.rowsIn ? &src : nullptr, &dst), ModuleStatus::Ok);
        EXPECT_EQ(dst.getDataLineOffset(kBluePlane), call.firstRowOut);
        EXPECT_EQ(dst.getDataLines(kBluePlane), call.rowsOut);
        EXPECT_EQ(dst.isEndOfFrame(), call.state == Idle);
        EXPECT_EQ(module.getState(), call.state);
    }
}

TEST(CpuDebayer, RefusesWhatItCannotDemosaic)
{
    // Fields left out keep their defaults. Codes have 16 bits, so 65536 is out of range, and equal
    // black and white would divide by zero, but black above white is accepted. Double resolution
    // fails here because the mosaic is single-Bayer.
    const struct {
        DebayerModuleParam param;
        ModuleStatus status;
    } cases[] = {
        {{.black = 65536}, ModuleStatus::InvalidParameter},
        {{.white = 65536}, ModuleStatus::InvalidParameter},
        {{.black = 600, .white = 600}, ModuleStatus::InvalidParameter},
        {{.black = 600, .white = 500}, ModuleStatus::Ok},
        {{.sub = ToneCurve{3}}, ModuleStatus::InvalidState},
        {{.mode = DoubleResolution}, ModuleStatus::Failed},
        {{.mode = DebayerMode{3}}, ModuleStatus::Ok},
    };
    const CommonParam common{.srcDesc = Picture(kSingle, 32, 16).desc()};
    for (const auto& [param, status] : cases) {
        CpuDebayer module;
        EXPECT_EQ(module.initialize(&common, &param), status);
        // A refused initialization must leave the module as it was, ready for another try.
        EXPECT_EQ(module.getState(), status == ModuleStatus::Ok ? ModuleState::Idle : ModuleState::Uninitialized);
    }
}

TEST(CpuDebayer, ReportsAThreadThatCannotStart)
{
    const CommonParam common{.srcDesc = Picture(kSingle, 64, 16).desc()};
    const DebayerModuleParam param{.threads = 2};
    CpuDebayer module;

    pthread_attr_t usual, impossible;
    ASSERT_EQ(pthread_getattr_default_np(&usual), 0);
    pthread_attr_init(&impossible);
    // No address space can hold a stack of 2^60 bytes, so creating a thread with these defaults
    // fails. Two threads are asked for so that the module has to create one.
    pthread_attr_setstacksize(&impossible, size_t{1} << 60);
    pthread_setattr_default_np(&impossible);
    const ModuleStatus status = module.initialize(&common, &param);
    // The default attributes belong to the whole process, so they are put back before anything is
    // checked. Otherwise later thread starts would fail too.
    pthread_setattr_default_np(&usual);
    pthread_attr_destroy(&impossible);
    pthread_attr_destroy(&usual);

    EXPECT_EQ(status, ModuleStatus::OutOfMemory);
    // The same object must start normally afterwards, so the failed attempt has to undo whatever
    // it had set up.
    EXPECT_EQ(module.initialize(&common, &param), ModuleStatus::Ok);
}

TEST(ToneTables, TheInverseRoundsTiesToEvenAndSaturates)
{
    ToneTables tables;
    ASSERT_TRUE(tables.buildToneLuts(ToneCurve::Logarithmic, 512, 4608));
    // Table positions before scaling. The ties at 100.5, 101.5 and 20000.5 go to the even entries
    // 100, 102 and 20000. The value 1e12 does not fit in a 32-bit integer, so it has to saturate
    // rather than wrap.
    const float scaled[] = {-3.0f, 100.5f, 101.5f, 1e12f, 20000.5f, 70000.0f};
    const double entries[] = {0, 100, 102, 65535, 20000, 65535};
    float values[std::size(scaled)];
    // Dividing by 8192, a power of two, is exact in binary, so the ties are still ties when the
    // table is read.
    std::ranges::transform(scaled, values, [](float value) { return value / 8192; });
    tables.toneInverse(values, std::size(values));
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_FLOAT_EQ(values[i], static_cast<float>((std::expm1(entries[i] / 8192) * 256 - 512) / 4096)) << i;
}

} // namespace
} // namespace talvo_plexa::test
