/*
 * Checks which differences findDifference() lets pass and which it reports. The tests build small
 * pictures that are uniform but for one sample or word, compare them under a given Allowance and
 * look at whether a description came back, which is printed if the outcome is wrong. Many pairs
 * sit just inside or just outside a limit, so a change to the allowance arithmetic shows up here.
 */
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
    // `at` counts samples of type Sample from the start of plane 0, so for the 10-bit formats it
    // is a word index.
    std::memcpy(&picture.bytes(0)[at * sizeof(Sample)], &other, sizeof other);
    return picture;
}

TEST(PictureCompare, InfinitiesAndNansAgreeOnlyWithTheirLike)
{
    constexpr float kInf = INFINITY, kNan = NAN;
    // Near 0.5 floats may part by 0.001 + 1e-5 * 0.5, about 0.001005: 0.5009 is inside that and
    // 0.502 outside.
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
    // Both are NaN but with different bits, which must not matter.
    EXPECT_TRUE(halves(0x7E00, 0x7C01));
    // 2^-24 against 0, far inside the 2^-14 that half floats are granted.
    EXPECT_TRUE(halves(0x0001, 0x0000));
    // 1 against 1.015625, where about 0.002 is allowed.
    EXPECT_FALSE(halves(0x3C00, 0x3C10));
}

TEST(PictureCompare, TakesTenBitWordsApartIntoTheirFields)
{
    // Codes may round either way: a field one code off agrees, two codes off does not, in v210 words as in the
    // big-endian R210 ones, padding included. The two bits above the fields must be the same.
    const Allowance allowance{.tolerance = 0, .codes = 1023};
    const auto withWord = [](VideoFormat format, size_t word, uint32_t value) {
        // findDifference() swaps R210 words back, so both formats are tested with the same field
        // values.
        const auto stored = [&](uint32_t fields) { return format == R210 ? __builtin_bswap32(fields) : fields; };
        return withSample<uint32_t>(format, 64, stored(512 | 64 << 10 | 512 << 20), word, stored(value));
    };
    for (const VideoFormat format : {V210, R210}) {
        const Picture plain = withWord(format, 0, 512 | 64 << 10 | 512 << 20);
        const size_t last = plain.bytes(0).size() / 4 - 1;
        // The allowance comes to 0 * 1023 + 1 = 1 code. Here the middle field is one up and the
        // highest field one down.
        EXPECT_FALSE(findDifference(withWord(format, last, 512 | 65 << 10 | 511 << 20), plain, allowance, "a", "b"));
        EXPECT_TRUE(findDifference(withWord(format, last, 512 | 66 << 10 | 512 << 20), plain, allowance, "a", "b"));
        EXPECT_TRUE(findDifference(withWord(format, 1, 514 | 64 << 10 | 512 << 20), plain, allowance, "a", "b"));
        // The fields are equal here, so the top bits alone must cause the report, singly and
        // together.
        for (const uint32_t top : {1u, 2u, 3u})
            EXPECT_TRUE(
                findDifference(withWord(format, 3, 512 | 64 << 10 | 512 << 20 | top << 30), plain, allowance, "a", "b"))
                << top;
    }
}

TEST(PictureCompare, FilteredChromaHasAnAllowanceOfItsOwn)
{
    // Chroma filtered by taps of 1.45 in all may part by 2.45 codes, luma by the one code of rounding.
    const Allowance allowance{.tolerance = 0, .codes = 1023, .chromaTaps = 1.45};
    const auto planar = [](uint32_t plane, uint16_t value) {
        Picture picture(Yuv422U16, 8, 2);
        // One sample in the second row of the chosen plane changes, and a value of 500 gives the
        // plain picture.
        picture.fill<uint16_t>([&](uint32_t p, uint32_t x, uint32_t y) {
            return static_cast<uint16_t>(p == plane && x == 1 && y == 1 ? value : 500);
        });
        return picture;
    };
    const auto v210 = [](uint32_t field, uint32_t value) {
        constexpr uint32_t kWord = 500 | 500 << 10 | 500 << 20;
        // Clears one ten-bit field and puts `value` in its place; field 8 sits at shift 20.
        const uint32_t changed = (kWord & ~(1023u << 10 * (field % 3))) | value << 10 * (field % 3);
        // Word 4 begins the second group of four, so `field` counts from a group's start and keeps
        // its parity: field 8 lands in word 6 and is number 20 of the plane, which is chroma.
        return withSample<uint32_t>(V210, 48, kWord, 4 + field / 3, changed);
    };
    struct Case {
        Picture changed, plain;
        bool agree;
        const char* what;
    };
    const Case cases[] = {{planar(0, 501), planar(0, 500), true, "luma 1 code"},
                          {planar(0, 502), planar(0, 500), false, "luma 2 codes"},
                          {planar(1, 502), planar(1, 500), true, "U 2 codes"},
                          {planar(2, 498), planar(2, 500), true, "V 2 codes"},
                          {planar(2, 503), planar(2, 500), false, "V 3 codes"},
                          {v210(1, 502), v210(1, 500), false, "v210 luma 2 codes"},
                          {v210(3, 499), v210(3, 500), true, "v210 luma 1 code"},
                          {v210(0, 502), v210(0, 500), true, "v210 Cb 2 codes"},
                          {v210(6, 498), v210(6, 500), true, "v210 Cr 2 codes"},
                          {v210(8, 503), v210(8, 500), false, "v210 Cb 3 codes"},
                          {v210(11, 502), v210(11, 500), false, "v210 last luma 2 codes"}};
    for (const Case& c : cases) {
        const auto difference = findDifference(c.changed, c.plain, allowance, "a", "b");
        EXPECT_EQ(!difference, c.agree) << c.what << ": " << difference.value_or("");
    }
    // Unfiltered, chroma has luma's allowance.
    EXPECT_TRUE(findDifference(planar(1, 502), planar(1, 500), Allowance{.codes = 1023}, "a", "b"));
}

} // namespace
} // namespace talvo_plexa::test
