/*
 * Checks the PixelEffect module against pictures drawn as text, on the host and with OpenCL. The
 * fixture keeps one noise picture; `start` builds a chain for it, and `expectDrawing` runs that
 * chain and compares the result exactly with the input repainted character by character. The chain
 * stays alive after a comparison, so a test can change parameters and draw again. The last test
 * asks a module without a chain, and looks only at its refusals.
 */
#include "finishing/pixel_effect.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa::test {
namespace {

/// '.' is untouched, '#' the marker line, ' ' pillar-box black and ':' blanked.
using Drawing = std::vector<std::string>;

// The stripes have 3, 3 and 1 rows, so the areas below cross stripe borders.
constexpr uint32_t kWidth = 11, kHeight = 7, kStripeRows = 3;
// Areas are column, row, width and height. The line runs outside the marker area: around columns 4
// and 5 of row 3, it fills columns 3 to 6 of rows 2 to 4. Pillars are black only beside the
// effective area; the rows above and below it keep their values.
constexpr PixelEffectParam kFramed{.effectiveArea = {2, 1, 7, 5},
                                   .markerEnabled = true,
                                   .markerArea = {4, 3, 2, 1},
                                   .markerThickness = 1,
                                   .markerIntensity = 0.75f,
                                   .blankingLevel = 0.25f,
                                   .threads = 3,
                                   .rowsPerChunk = 2};
const Drawing kFramedDrawing = {"...........", //
                                "  :::::::  ", //
                                "  :####::  ", //
                                "  :#..#::  ", //
                                "  :####::  ", //
                                "  :::::::  ", //
                                "..........."};

template <class Change>
PixelEffectParam framedWith(Change change)
{
    // Changes a copy, so no case inherits from another.
    PixelEffectParam param = kFramed;
    change(param);
    return param;
}

class PixelEffects : public testing::TestWithParam<BufferType> {
protected:
    PixelEffects()
    {
        // The range goes below 0 and above 1, to show that blanking clips at 1 and leaves negative
        // values unclipped.
        input_.fillWithNoise<float>(-0.5, 2.0);
        input_.row<float>(1, 1)[2] = NAN;
    }

    void start(const PixelEffectParam& param)
    {
        // This replaces any earlier chain, so `module_` has to be set again with it.
        chain_.emplace(input_, ChainOptions{.stripeRows = kStripeRows,
                                            .inputType = GetParam(),
                                            .outputType = GetParam(),
                                            .copyInput = false});
        module_ = chain_->add("PixelEffect", createPixelEffect(), GetParam(), param);
    }

    void expectDrawing(const PixelEffectParam& param, const Drawing& drawing)
    {
        Picture expected = input_;
        expected.fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
            const float value = input_.row<float>(p, y)[x];
            switch (drawing[y][x]) {
            case '#': return param.markerIntensity;
            case ' ': return 0.0f;
            // The clip comes before the scaling: at a level of 0.25, an input of 2.0 gives 0.75
            // and not 1.5. `fmin` prefers a number to NAN, so the NAN of the fixture also gives
            // 0.75 where it is blanked. Levels above 1 give black.
            case ':': return std::fmin(value, 1.0f) * std::max(0.0f, 1.0f - param.blankingLevel);
            default: return value;
            }
        });
        const ClSpy spy;
        EXPECT_EQ(maxDifference<float>(chain_->run(input_), expected), 0.0);
        // One launch for each of the three stripes.
        EXPECT_EQ(spy.launches("kernel_paintPillarBlackAndMarkerCL"), isOpenCL(GetParam()) ? 3u : 0u);
    }

    Picture input_{VideoFormat::RgbF32, kWidth, kHeight};
    std::optional<TestChain> chain_;
    ICoreModule* module_ = nullptr;
};

TEST_P(PixelEffects, PaintsEachEffectWhereItBelongs)
{
    const std::string untouched(kWidth, '.'), line(kWidth, '#'), blanked(kWidth, ':'), boxed = "  .......  ";
    const struct {
        const char* name;
        PixelEffectParam param;
        Drawing drawing;
    } cases[] = {
        {"all three", kFramed, kFramedDrawing},
        {"marker off, whatever its values",
         framedWith([](auto& p) { p.markerEnabled = false, p.markerIntensity = -1; }),
         {untouched, boxed, boxed, boxed, boxed, boxed, untouched}},
        {"the line covers pillars and letterbox",
         framedWith([](auto& p) {
             // The marker area now equals the effective area, so nothing is blanked. The line
             // takes columns 1 and 9 from the pillars and rows 0 and 6 from outside; columns 0 and
             // 10 stay black between them.
             p.markerArea = {2, 1, 7, 5};
         }),
         {".#########.", " #.......# ", " #.......# ", " #.......# ", " #.......# ", " #.......# ", ".#########."}},
        {"full width, no line, blanked to black",
         framedWith([](auto& p) {
             // An intensity of 0 draws no line, and the pixels where it would be are blanked like
             // their surroundings. The marker area itself is still spared.
             p.effectiveArea = {0, 2, kWidth, 3}, p.markerIntensity = 0, p.blankingLevel = 1.5f;
         }),
         {untouched, untouched, blanked, "::::..:::::", blanked, untouched, untouched}},
        {"the thickest line",
         framedWith([](auto& p) { p.markerThickness = INT32_MAX; }),
         {line, line, line, "####..#####", line, line, line}},
    };
    for (const auto& [name, param, drawing] : cases) {
        SCOPED_TRACE(name);
        // Each case needs a new chain, since areas and thickness cannot change in a running one.
        start(param);
        expectDrawing(param, drawing);
    }
}

TEST_P(PixelEffects, OnlyLevelsChangeBetweenFrames)
{
    start(kFramed);
    expectDrawing(kFramed, kFramedDrawing);
    const auto change = [&](const PixelEffectParam& param) {
        return chain_->pipeline().setModuleParam(module_, &param);
    };

    // Both levels may change, and so may `rowsPerChunk`, which does not affect the picture.
    const auto dimmer =
        framedWith([](auto& p) { p.markerIntensity = 0.5f, p.blankingLevel = 0.5f, p.rowsPerChunk = 9; });
    EXPECT_EQ(change(dimmer), ModuleStatus::Ok);
    // This starts from `kFramed` and not from `dimmer`, so it would also bring back the old levels
    // if any part of it were applied.
    EXPECT_EQ(change(framedWith([](auto& p) { p.markerThickness = 2; })), ModuleStatus::InvalidState);
    EXPECT_EQ(chain_->error(), "PixelEffect: Some parameters cannot be updated");
    EXPECT_EQ(change(framedWith([](auto& p) { p.blankingLevel = -1; })), ModuleStatus::InvalidParameter);
    EXPECT_EQ(chain_->error(), "PixelEffect: Invalid marker parameters");
    // Still the dimmer levels: the two refused changes have left nothing behind.
    expectDrawing(dimmer, kFramedDrawing);
}

INSTANTIATE_TEST_SUITE_P(, PixelEffects, testing::Values(BufferType::Host, BufferType::ClBuffer),
                         testing::PrintToStringParamName());

TEST(PixelEffect, RefusesOtherFormatsAndMemory)
{
    const auto refusal = [](VideoFormat format, BufferType src, BufferType dst) {
        // The areas of `kFramed` reach beyond a 4 x 4 picture, yet each message below is about the
        // format or the memory.
        const CommonParam common{.dstBufferType = dst, .srcDesc = *describeStripes(format, src, 4, 4, 4)};
        const ModulePtr module = createPixelEffect();
        ModuleOutputInfo info;
        EXPECT_EQ(module->getOutputInfo(&common, &kFramed, &info), ModuleStatus::InvalidParameter);
        return std::string(module->getErrorMessage());
    };
    using enum BufferType;
    EXPECT_EQ(refusal(VideoFormat::RgbU16, Host, Host), "Src format not supported");
    // The format and the buffer type are accepted here; `common` just names no OpenCL objects.
    EXPECT_EQ(refusal(VideoFormat::RgbF32, ClBuffer, ClBuffer), "Invalid OpenCL resource");
    EXPECT_EQ(refusal(VideoFormat::RgbF32, ClImage, ClImage), "src buffer type is not supported");
    EXPECT_EQ(refusal(VideoFormat::RgbF32, Host, ClBuffer), "buffer type cannot be changed");
}

} // namespace
} // namespace talvo_plexa::test
