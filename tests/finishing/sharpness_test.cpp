#include "finishing/sharpness_module.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numeric>

namespace talvo_plexa::test {
namespace {

using enum BufferType;

/// The rule in double precision, one pixel at a time.
struct Model {
    const Picture& input;
    double ratio;

    /// Below zero by less than this, a value takes neither side of zero alone.
    static constexpr double kBlend = 1 / 4.0;
    /// Where one engine rounds a value to one side of a bound and another to the other side.
    static constexpr double kRoundingZone = 1e-3;

    struct Detail {
        double value, limit;
        bool divides; ///< Where the engines may divide; elsewhere each of their steps is exact.
    };

    /// What becomes of one pixel.
    struct Pixel {
        double offset;
        bool divides;
        bool blends; ///< Some value that the pixel's rule takes a side by lies within the blend.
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

    /// The answer of the side of zero that `value` lies on, and within the blend a linear passage from the negative
    /// side's to the positive side's.
    static double bySign(double value, double negative, double positive)
    {
        if (value >= 0)
            return positive;
        return value <= -kBlend ? negative : negative + (positive - negative) * (value + kBlend) / kBlend;
    }
    static bool blends(double value) { return value < 0 && value > -kBlend; }

    static double peak(auto detail)
    {
        constexpr int kPhases[4][6] = {
            {0, 1, -3, 27, 10, -3}, {0, -1, 2, 30, 2, -1}, {0, -3, 10, 27, -3, 1}, {1, -4, 19, 19, -4, 1}};
        const double s[6] = {detail(-3), detail(-2), detail(-1), detail(0), detail(1), detail(2)};
        double low = 0, high = 0;
        for (const auto& phase : kPhases) {
            const double value = std::inner_product(s, s + 6, phase, 0.0) / 32;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        return bySign(s[3], low, high);
    }

    static Detail controlGain(double detail, auto peaks)
    {
        double low = 0, high = 0;
        for (int i = -4; i <= 4; ++i) {
            low = std::min(low, peaks(i));
            high = std::max(high, peaks(i));
        }
        const auto limited = [&](double limit, double level) {
            return level > limit ? detail * limit / level : detail;
        };
        const bool negativeDivides = detail < kRoundingZone && -low > 24 - kRoundingZone;
        const bool positiveDivides = detail > -kBlend - kRoundingZone && high > 40 - kRoundingZone;
        return {bySign(detail, limited(24, -low), limited(40, high)), bySign(detail, 24, 40),
                negativeDivides || positiveDivides};
    }

    int clampColumn(int x) const { return std::clamp<int>(x, 0, input.width() - 1); }

    /// Beyond the picture's edges their rows and columns repeat.
    double luminance(int x, int y) const
    {
        const int row = std::clamp<int>(y, 0, input.height() - 1);
        const auto at = [&](uint32_t p) -> double { return input.row<float>(p, row)[clampColumn(x)]; };
        return (64 * (at(0) + at(2)) + 128 * at(1)) * std::abs(ratio);
    }

    Pixel pixel(int x, int y) const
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
        // The details of the nine peaks' centres, the pixel's own among them.
        bool blended = false;
        for (int i = -4; i <= 4; ++i)
            blended = blended || blends(across(x + i)) || blends(down(y + i));
        return {core(std::clamp(h.value + v.value, -limit, limit)) * gain * (ratio < 0 ? -1 : 1) / 256,
                h.divides || v.divides, blended};
    }

    Picture output() const
    {
        Picture result = input;
        for (uint32_t y = 0; y < input.height(); ++y) {
            for (uint32_t x = 0; x < input.width(); ++x) {
                const double o = pixel(x, y).offset;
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

/// Flat patches beside patches of noise of two levels: each step of the rule is exact up to its division, and every
/// detail is a multiple of a large step.
Picture twoLevelNoise(uint32_t width, uint32_t height)
{
    return Picture(VideoFormat::RgbF32, width, height).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        constexpr float kFlat[] = {0.125f, 0.5f, 0.75f, 0.25f, 1.0f, 0.0f, 0.375f};
        const uint32_t patch = x / 8 + 3 * (y / 8);
        if (patch % 2 == 0)
            return kFlat[(patch / 2 + p) % 7];
        return Picture::noise(p, x, y) < 0.5 ? 0.0f : 1.0f;
    });
}

/// Pixels whose rule lies inside the picture do not depend on how its edges repeat. The host engine's bits are fixed,
/// and pictures none of whose details lies within the blend between the sides of zero keep the bits that they had
/// before it. A device rounds a division in its own way: it gives the host's bits where the rule divides nowhere, since
/// every other step is exact and both engines take them in one order, and elsewhere the host's picture within that
/// rounding.
TEST_P(Sharpening, InteriorKeepsItsBits)
{
    constexpr uint32_t kColumnReach = 7, kRowReach = 9;
    const struct {
        const char* name;
        Picture input;
        float ratio;
        bool clearOfTheBlend;
        uint32_t crc;
    } cases[] = {
        {"noise", scene(40, 70), 2.0f, false, 0xbdd67222u},
        {"two-level noise", twoLevelNoise(61, 44), 2.0f, true, 0xb022decau},
        {"two-level noise, strong", twoLevelNoise(61, 44), 5.0f, true, 0x9fa9a8dcu},
    };
    size_t exact = 0;
    for (const auto& c : cases) {
        const Model model{c.input, c.ratio};
        const Picture host = sharpen(c.input, Host, {2, 1, c.ratio});
        const Picture output = GetParam() == Host ? host : sharpen(c.input, GetParam(), {2, 1, c.ratio});
        const uint32_t width = c.input.width(), height = c.input.height();
        std::vector<uint8_t> bytes;
        for (uint32_t p = 0; p < 3; ++p) {
            for (uint32_t y = kRowReach; y < height - kRowReach + 1; ++y) {
                const auto* row = reinterpret_cast<const uint8_t*>(host.row<float>(p, y) + kColumnReach);
                bytes.insert(bytes.end(), row, row + (width - 2 * kColumnReach) * sizeof(float));
            }
        }
        size_t blended = 0, wrong = 0;
        for (uint32_t y = kRowReach; y < height - kRowReach + 1; ++y) {
            for (uint32_t x = kColumnReach; x < width - kColumnReach; ++x) {
                const Model::Pixel pixel = model.pixel(x, y);
                exact += !pixel.divides;
                blended += pixel.blends;
                for (uint32_t p = 0; p < 3; ++p) {
                    const float expected = host.row<float>(p, y)[x], actual = output.row<float>(p, y)[x];
                    wrong += pixel.divides ? !(std::abs(actual - expected) <= 1e-6)
                                           : std::bit_cast<uint32_t>(actual) != std::bit_cast<uint32_t>(expected);
                }
            }
        }
        if (GetParam() == Host) {
            EXPECT_EQ(crc32(bytes), c.crc) << c.name;
        }
        EXPECT_EQ(wrong, 0u) << c.name;
        EXPECT_EQ(blended == 0, c.clearOfTheBlend) << c.name;
    }
    EXPECT_GT(exact, 500u);
}

/// Pictures that are one level over wide areas or along lines, where a detail is zero, or a residue of rounding once
/// the picture has been rounded otherwise. Thin dark lines have a strong detail across them and none along them.
Picture plainScene(std::string_view kind, uint32_t width, uint32_t height)
{
    if (kind == "noise")
        return scene(width, height);
    constexpr double kCode = 1 / 4096.0;
    return Picture(VideoFormat::RgbF32, width, height).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        constexpr double kLevels[] = {0.02, 0.5, 1.0, 0.1, 1.4, 0.3, 0.75, 0.0, 0.9};
        const double patch = kLevels[(x / 9 + 2 * (y / 7) + p) % 9];
        const double dx = x - width / 2.0, dy = y - height * 0.9;
        const double zonePlate = 0.5 + 0.4 * std::cos((dx * dx + dy * dy) * 0.02);
        if (kind == "lines")
            return y % 8 == 3 ? 0.1 : x % 11 == 5 ? 0.9 : x % 13 == 2 ? 0.05 : 0.5;
        if (kind == "bright lines")
            return y % 8 == 3 ? 1.0 : x % 11 == 5 ? 7.0 : x % 13 == 2 ? 0.9 : 6.5;
        if (kind == "bright steps") {
            // Flat around column 10 between steps up to highlights: the peak around the flat is what limits a detail
            // four columns to the right.
            constexpr double kSteps[24] = {6108, 2546, 0,    2224, 8605, 3738, 2988, 2059, 2243, 2243, 2243, 2243,
                                           2243, 3140, 8960, 4228, 5655, 2745, 5078, 1285, 3338, 4067, 6250, 3229};
            return kSteps[x % 24] / 1280;
        }
        if (kind == "ramp across")
            return 0.2 + x * kCode;
        if (kind == "ramp down")
            return 0.2 + y * kCode;
        if (kind == "diagonal ramp")
            return 0.6 + (x + y) * 7 * kCode;
        if (kind == "chart")
            return y < height / 2 ? patch : y < height * 3 / 4 ? 0.1 + x * kCode : zonePlate;
        return patch;
    });
}

/// Each sample moved by up to four steps of its last bit.
Picture nudged(Picture picture, uint32_t seed)
{
    for (uint32_t p = 0; p < 3; ++p) {
        for (uint32_t y = 0; y < picture.height(); ++y) {
            float* row = picture.row<float>(p, y);
            for (uint32_t x = 0; x < picture.width(); ++x) {
                const int steps = static_cast<int>(Picture::noise(p + 3 * seed, x, y) * 9) - 4;
                for (int i = 0; i < std::abs(steps); ++i)
                    row[x] = std::nextafter(row[x], steps < 0 ? -INFINITY : INFINITY);
            }
        }
    }
    return picture;
}

/// No last bit of the input tips a choice of the rule between the sides of zero: the output moves by no more than the
/// input's rounding could move it.
TEST_P(Sharpening, NoLastBitTipsTheRule)
{
    for (const char* name : {"patches", "lines", "bright lines", "bright steps", "ramp across", "ramp down",
                             "diagonal ramp", "chart", "noise"}) {
        const Picture input = plainScene(name, 48, 40);
        for (const int strength : {-300, -45, 100, 250, 500}) {
            const SharpnessParam param{2, 1, static_cast<float>(strength) / 100};
            const Picture output = sharpen(input, GetParam(), param);
            double largest = 0;
            for (const uint32_t seed : {1, 2})
                largest =
                    std::max(largest, maxDifference<float>(sharpen(nudged(input, seed), GetParam(), param), output));
            EXPECT_LE(largest, 1e-4) << name << " at strength " << strength;
        }
    }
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
