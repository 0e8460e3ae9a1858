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

TEST(PictureCompare, TakesTenBitWordsApartIntoTheirFields)
{
    // Codes may round either way: a field one code off agrees, two codes off does not, in v210 words as in the
    // big-endian R210 ones, padding included.
    const Allowance allowance{.tolerance = 0, .codes = 1023};
    const auto withWord = [](VideoFormat format, size_t word, uint32_t value) {
        const auto stored = [&](uint32_t fields) { return format == R210 ? __builtin_bswap32(fields) : fields; };
        return withSample<uint32_t>(format, 64, stored(512 | 64 << 10 | 512 << 20), word, stored(value));
    };
    for (const VideoFormat format : {V210, R210}) {
        const Picture plain = withWord(format, 0, 512 | 64 << 10 | 512 << 20);
        const size_t last = plain.bytes(0).size() / 4 - 1;
        EXPECT_FALSE(findDifference(withWord(format, last, 512 | 65 << 10 | 511 << 20), plain, allowance, "a", "b"));
        EXPECT_TRUE(findDifference(withWord(format, last, 512 | 66 << 10 | 512 << 20), plain, allowance, "a", "b"));
        EXPECT_TRUE(findDifference(withWord(format, 1, 514 | 64 << 10 | 512 << 20), plain, allowance, "a", "b"));
    }
}

} // namespace
} // namespace talvo_plexa::test
