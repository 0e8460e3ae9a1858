#include "tests/support/picture_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace talvo_plexa::test {
namespace {

using enum VideoFormat;

/// A picture of one sample a plane's pixel, every one `value`, but the one at `at` in plane 0, which is `other`.
template <class Sample>
Picture withSample(VideoFormat format, uint32_t width, Sample value, size_t at, Sample other)
{
    Picture picture(format, width, 1);
    picture.fill<Sample>([&](uint32_t, uint32_t, uint32_t) { return value; });
    std::memcpy(&picture.bytes(0)[at * sizeof(Sample)], &other, sizeof other);
    return picture;
}

TEST(PictureCompare, InfinitiesAndNansAgreeOnlyWithTheirLike)
{
    constexpr float kInf = INFINITY, kNan = NAN;
    const Allowance allowance{.tolerance = 1e-3};
    struct Case {
        float first, second;
        bool agree;
    };
    const Case cases[] = {{kInf, kInf, true},    {-kInf, -kInf, true}, {kInf, -kInf, false}, {kInf, 1e30f, false},
                          {kNan, kNan, true},    {kNan, 0, false},     {0, kNan, false},     {kNan, kInf, false},
                          {0.5f, 0.5009f, true}, {0.5f, 0.502f, false}};
    for (const auto& [first, second, agree] : cases) {
        const auto difference = findDifference(withSample<float>(RgbF32, 4, 0.25f, 2, first),
                                               withSample<float>(RgbF32, 4, 0.25f, 2, second), allowance, "a", "b");
        EXPECT_EQ(!difference, agree) << first << " and " << second << ": " << difference.value_or("");
    }
    // Half floats: infinities of either sign, and a magnitude below the smallest normal against 0.
    const auto halves = [&](uint16_t first, uint16_t second) {
        return !findDifference(withSample<uint16_t>(RgbF16, 4, 0x3800, 1, first),
                               withSample<uint16_t>(RgbF16, 4, 0x3800, 1, second), allowance, "a", "b");
    };
    EXPECT_FALSE(halves(0x7C00, 0xFC00));
    EXPECT_TRUE(halves(0x7C00, 0x7C00));
    EXPECT_TRUE(halves(0x7E00, 0x7C01));
    EXPECT_TRUE(halves(0x0001, 0x0000));
    EXPECT_FALSE(halves(0x3C00, 0x3C10));
}

TEST(PictureCompare, LeavesTheFieldsOfV210PaddingAlone)
{
    // 13 pixels fill two groups of six and one pixel of the third, whose other fields are padding.
    const Allowance allowance{.tolerance = 0, .codes = 1023, .width = 13};
    const auto withWord = [](size_t word, uint32_t value) {
        return withSample<uint32_t>(V210, 13, 512 | 64 << 10 | 512 << 20, word, value);
    };
    const Picture plain = withWord(0, 512 | 64 << 10 | 512 << 20);
    // Word 8 holds the third group's U, Y and V of pixel 12; word 9's Y belongs to pixel 13.
    EXPECT_FALSE(findDifference(withWord(9, 512 | 1023 << 10 | 512 << 20), plain, allowance, "a", "b"));
    EXPECT_TRUE(findDifference(withWord(8, 512 | 66 << 10 | 512 << 20), plain, allowance, "a", "b"));
    EXPECT_FALSE(findDifference(withWord(8, 512 | 65 << 10 | 512 << 20), plain, allowance, "a", "b"));
}

} // namespace
} // namespace talvo_plexa::test
