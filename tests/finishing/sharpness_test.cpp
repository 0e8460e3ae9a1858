#include "finishing/sharpness_module.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace talvo_plexa::test {
namespace {

using enum BufferType;

/// The rule in double precision, one pixel at a time.
struct Model {
    const Picture& input;
    double ratio;

    struct Detail {
        double value, limit;
    };

    static double core(double s)
    {
        const double t = std::abs(s);
        return std::copysign(t > 47 / 32.0 ? t - 39 / 32.0 : std::max(0.0, 0.5 * (t - 31 / 32.0)), s);
    }
    static double levelGain(double m) { return std::clamp((m - 174 / 32.0) * 3 + 0.25, 0.25, 1.0); }
    static double lowPass(auto s) { return (2 * s(0) + s(-1) + s(1)) / 4; }
    /// 150, -53 and -22 in 1/256, in a form that is exactly zero where the samples are one level.
    static double highPass(auto s) { return (53 * (2 * s(0) - s(-1) - s(1)) + 22 * (2 * s(0) - s(-2) - s(2))) / 256; }

    static double peak(auto detail)
    {
        constexpr int kPhases[4][6] = {
            {0, 1, -3, 27, 10, -3}, {0, -1, 2, 30, 2, -1}, {0, -3, 10, 27, -3, 1}, {1, -4, 19, 19, -4, 1}};
        const double s[6] = {detail(-3), detail(-2), detail(-1), detail(0), detail(1), detail(2)};
        double extreme = 0;
        for (const auto& phase : kPhases) {
            const double value = std::inner_product(s, s + 6, phase, 0.0) / 32;
            extreme = s[3] < 0 ? std::min(extreme, value) : std::max(extreme, value);
        }
        return extreme;
    }

    static Detail controlGain(double detail, auto peaks)
    {
        const double limit = detail < 0 ? 24 : 40;
        double level = 0;
        for (int i = -4; i <= 4; ++i)
            level = std::max(level, detail < 0 ? -peaks(i) : peaks(i));
        return {level > limit ? detail * limit / level : detail, limit};
    }

    int clampColumn(int x) const { return std::clamp<int>(x, 0, input.width() - 1); }

    /// Beyond the picture's edges their rows and columns repeat.
    double luminance(int x, int y) const
    {
        const int row = std::clamp<int>(y, 0, input.height() - 1);
        const auto at = [&](uint32_t p) -> double { return input.row<float>(p, row)[clampColumn(x)]; };
        return (64 * (at(0) + at(2)) + 128 * at(1)) * std::abs(ratio);
    }

    double offset(int x, int y) const
    {
        const auto smoothed = [&](int u) { return lowPass([&](int j) { return luminance(u, y + j); }); };
        const auto across = [&](int u) { return highPass([&](int i) { return smoothed(u + i); }); };
        const auto level = [&](int u) { return lowPass([&](int i) { return smoothed(u + i); }); };
        const auto down = [&](int v) {
            return highPass([&](int j) { return lowPass([&](int i) { return luminance(x + i, v + j); }); });
        };
        const Detail h = controlGain(across(x), [&](int i) { return peak([&](int k) { return across(x + i + k); }); });
        const Detail v = controlGain(down(y), [&](int j) { return peak([&](int k) { return down(y + j + k); }); });
        const double limit = std::max(h.limit, v.limit) + 1;
        const double gain = levelGain(std::min({level(x - 1), level(x), level(x + 1)}));
        return core(std::clamp(h.value + v.value, -limit, limit)) * gain * (ratio < 0 ? -1 : 1) / 256;
    }

    Picture output() const
    {
        Picture result = input;
        for (uint32_t y = 0; y < input.height(); ++y) {
            for (uint32_t x = 0; x < input.width(); ++x) {
                const double o = offset(x, y);
                for (uint32_t p = 0; p < 3; ++p)
                    result.row<float>(p, y)[x] += o;
            }
        }
        return result;
    }
};

/// Noise from the dark to beyond white, so that every branch of the rule is taken.
Picture scene(uint32_t width, uint32_t height)
{
    return Picture(VideoFormat::RgbF32, width, height).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        return (Picture::noise(0, x, y) + 0.2 * Picture::noise(p + 1, x, y) - 0.1) * std::pow(150.0, 1.0 * y / height) /
               80;
    });
}

Picture sharpen(const Picture& input, BufferType type, SharpnessParam param, uint32_t stripeRows = 16,
                int* vectorWidth = nullptr)
{
    TestChain chain(input, {.stripeRows = stripeRows, .outputType = type});
    const auto* module = static_cast<Sharpness*>(chain.add("Sharpness", createSharpness(), type, param));
    Picture output = chain.run(input);
    if (vectorWidth)
        *vectorWidth = module->hostEngine().vectorWidth();
    return output;
}

class Sharpening : public testing::TestWithParam<BufferType> {
protected:
    void TearDown() override { EXPECT_EQ(spy_.launches("kernel_SharpnessCL") != 0, GetParam() != Host); }

private:
    ClSpy spy_;
};

INSTANTIATE_TEST_SUITE_P(, Sharpening, testing::Values(Host, ClBuffer), testing::PrintToStringParamName());

TEST_P(Sharpening, MatchesTheModel)
{
    for (const auto& [width, height, ratio] : {std::tuple{37u, 35u, 1.0f}, {24u, 20u, -3.0f}, {1u, 5u, 5.0f}}) {
        const Picture input = scene(width, height);
        const Picture expected = Model{input, ratio}.output();
        EXPECT_LT(maxDifference<float>(sharpen(input, GetParam(), {2, 1, ratio}), expected), 2e-6) << width;
    }
}

/// A flat picture has no detail, up to its edges; nor has a ramp more than the coring takes away.
TEST_P(Sharpening, LeavesPlainPicturesAlone)
{
    constexpr double kCode = 1 / 4096.0;
    const struct {
        const char* name;
        float ratio;
        double (*value)(uint32_t x, uint32_t y);
        double tolerance;
    } cases[] = {
        {"flat", 1, [](uint32_t, uint32_t) { return 0.25; }, 0},
        {"bright flat, softened", -3, [](uint32_t, uint32_t) { return 1.5; }, 0},
        {"ramp down", 5, [](uint32_t, uint32_t y) { return 0.3 + y * kCode; }, 1e-6},
        {"ramp across", 5, [](uint32_t x, uint32_t) { return 0.3 + x * kCode; }, 1e-6},
    };
    for (const auto& c : cases) {
        const Picture input = Picture(VideoFormat::RgbF32, 29, 41).fill<float>([&](uint32_t, uint32_t x, uint32_t y) {
            return c.value(x, y);
        });
        EXPECT_LE(maxDifference<float>(sharpen(input, GetParam(), {2, 1, c.ratio}), input), c.tolerance) << c.name;
    }
}

/// Where the picture keeps one level down its columns (or along its rows), it has no detail that way, of either sign,
/// however bright it is. A detail of rounding alone would have one, and choose the limit of the other detail that it
/// meets, and the peaks that its neighbours see: noise, or runs of a level, across the other way.
TEST_P(Sharpening, OneLevelOneWayHasNoDetailThatWay)
{
    for (const bool down : {false, true}) {
        for (const uint32_t run : {1u, 2u, 6u}) {
            for (const float ratio : {1.19f, 2.0f, -3.0f, 5.0f}) {
                const Picture input =
                    Picture(VideoFormat::RgbF32, 61, 47).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
                        return 2 * Picture::noise(p, (down ? y : x) / run, 0);
                    });
                const Picture expected = Model{input, ratio}.output();
                EXPECT_LT(maxDifference<float>(sharpen(input, GetParam(), {2, 1, ratio}), expected), 2e-6)
                    << (down ? "down" : "along") << " the rows, runs of " << run << ", ratio " << ratio;
            }
        }
    }
}

/// Pixels whose rule lies inside the picture do not depend on how its edges repeat, and both engines, which take the
/// steps in one order, give them the same bits.
TEST_P(Sharpening, InteriorKeepsItsBits)
{
    constexpr uint32_t kWidth = 40, kHeight = 70, kColumnReach = 7, kRowReach = 9;
    const Picture output = sharpen(scene(kWidth, kHeight), GetParam(), {2, 1, 2.0f});
    std::vector<uint8_t> bytes;
    for (uint32_t p = 0; p < 3; ++p) {
        for (uint32_t y = kRowReach; y < kHeight - kRowReach + 1; ++y) {
            const auto* row = reinterpret_cast<const uint8_t*>(output.row<float>(p, y) + kColumnReach);
            bytes.insert(bytes.end(), row, row + (kWidth - 2 * kColumnReach) * sizeof(float));
        }
    }
    EXPECT_EQ(crc32(bytes), 0xdf24ef97u);
}

TEST_P(Sharpening, GivesWorkedValuesOnAThinLine)
{
    // A line whose luminance stands `rise` above its ground has a detail of 150/256 of that. Levels are in 1/256.
    const struct {
        double ground, detail, offset;
    } cases[] = {{128, 0, 0},       {128, 0.9, 0},          {128, 1.25, 0.140625},
                 {128, 2, 0.78125}, {0, 2, 0.78125 * 0.25}, {5.5 - 2 * 64 / 150.0, 2, 0.78125 * 0.4375}};
    for (const auto& c : cases) {
        const Picture input = Picture(VideoFormat::RgbF32, 24, 24).fill<float>([&](uint32_t, uint32_t x, uint32_t) {
            return (c.ground + (x == 12 ? c.detail * 256 / 150 : 0)) / 256;
        });
        const Picture output = sharpen(input, GetParam(), {1, 1, 1.0f});
        EXPECT_NEAR(256 * (output.row<float>(2, 12)[12] - input.row<float>(2, 12)[12]), c.offset, 1e-4) << c.detail;
    }
}

TEST_P(Sharpening, DependsOnNeitherThreadsNorStripes)
{
    const Picture input = scene(40, 70);
    const Picture whole = sharpen(input, GetParam(), {1, 1, 2.0f}, 128);
    EXPECT_EQ(sharpen(input, GetParam(), {5, 1, 2.0f}, 64), whole);
    EXPECT_EQ(sharpen(input, GetParam(), {3, 0, 2.0f}, 4), whole);
}

TEST(Sharpness, OpenCLWorkGroupSizeDoesNotMatter)
{
    const Picture input = scene(37, 20);
    const Picture expected = sharpen(input, ClBuffer, {1, 1, 2.0f});
    const FakeDeviceInfo smallGroups(CL_DEVICE_MAX_WORK_GROUP_SIZE, 8);
    EXPECT_EQ(sharpen(input, ClBuffer, {1, 1, 2.0f}), expected);
}

TEST(Sharpness, VectorFormsEqualTheScalarOne)
{
    const InstructionSet best = bestInstructionSet();
    for (const int width : {3, 6, 8, 13, 64, 71}) {
        // Stripes of 16 rows: the frame's edge rows lie in the first and the last, and are reached from the middle.
        const Picture input = scene(width, 36);
        Picture scalar;
        for (const auto& [set, lanes] :
             {std::pair{InstructionSet::Scalar, 1}, {InstructionSet::Sse2, 4}, {InstructionSet::Avx, 8}}) {
            if (set > best || lanes > width)
                continue;
            const InstructionSetLimit limit(set);
            int used = 0;
            const Picture output = sharpen(input, Host, {1, 1, 2.5f}, 16, &used);
            EXPECT_EQ(used, lanes);
            if (lanes == 1)
                scalar = output;
            EXPECT_EQ(output, scalar) << toString(set) << " at width " << width;
        }
    }
}

TEST(Sharpness, TakesANewRatioBetweenFrames)
{
    const Picture input = scene(20, 40);
    const SharpnessParam off{1, 1, -0.0f}, on{1, 1, 1.0f};
    TestChain chain(input, {.stripeRows = 16});
    ICoreModule* module = chain.add("Sharpness", createSharpness(), Host, off);
    EXPECT_EQ(chain.run(input), input);
    EXPECT_EQ(module->getState(), ModuleState::Bypassed);

    ASSERT_EQ(module->setParam(&on), ModuleStatus::Ok);
    ASSERT_EQ(module->setParam(nullptr), ModuleStatus::Ok);
    EXPECT_EQ(module->setParam(&off), ModuleStatus::InvalidState);
    EXPECT_STREQ(module->getErrorMessage(), "setParam with param called illegally");
    EXPECT_EQ(chain.run(input), sharpen(input, Host, on));

    ASSERT_EQ(module->setParam(&off), ModuleStatus::Ok);
    EXPECT_EQ(chain.run(input), input);
}

} // namespace
} // namespace talvo_plexa::test
