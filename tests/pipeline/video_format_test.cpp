/*
 * Checks the arithmetic on row lengths, stripes and rectangles at its edges: partial units,
 * unknown formats, overflow and non-finite numbers.
 */
#include "pipeline/rect.h"
#include "pipeline/video_buffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvo_plexa {
namespace {

using enum VideoFormat;

TEST(VideoFormat, RowsAreWholeUnits)
{
    struct Case {
        VideoFormat format;
        uint32_t width, plane, lineBytes;
    };
    // A started block counts in full: R210 takes 256 bytes for 64 pixels and 512 for 65. The last
    // width makes 2^32 + 16 bytes, which would wrap to 16, so the answer is 0.
    const Case cases[] = {{Bitstream, 4096, 0, 0},    {R210, 64, 0, 256},       {R210, 65, 0, 512},
                          {V210, 48, 0, 128},         {V210, 49, 0, 256},       {Yuv422U16, 1921, 0, 3844},
                          {Yuv422U16, 1921, 1, 1922}, {RgbU16Packed, 5, 0, 30}, {RgbU16Packed, 5, 1, 0},
                          {VideoFormat{22}, 8, 0, 0}, {RgbF32, 0, 0, 0},        {RgbaF32, 0x10000001, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(getLineBytes(c.format, c.width, c.plane), c.lineBytes) << toCode(c.format) << " at " << c.width;

    // 16383 / (1024 * 4) is just under 4, and an incomplete row does not count.
    EXPECT_EQ(linesFromBytes(RgbF32, 16383, 0, 1024), 3u);
    EXPECT_EQ(linesFromBytes(RgbU16, 16384, 3, 1024), 0u);
    EXPECT_EQ(linesFromBytes(Bitstream, 16384, 0, 1024), 0u);
    // 16384 rows of 16384 * 16 bytes are exactly 2^32 bytes, one more than 32 bits can hold.
    EXPECT_FALSE(describeStripes(RgbaF32, BufferType::Host, 16384, 16384, 64));
}

TEST(VideoBuffer, IsValidOnlyWithWholeRowsInsideTheFrame)
{
    FixedVideoBuffer good;
    EXPECT_TRUE(good.isValid());
    char memory = 0;
    good.desc = *describeStripes(RgbU16, BufferType::Host, 8, 10, 4);
    good.stripeLocal = true;
    good.planes.fill({&memory});
    good.setStripe(6, 4, true);
    EXPECT_TRUE(good.isValid());

    const auto validAfter = [&](auto damage) {
        FixedVideoBuffer buffer = good;
        damage(buffer);
        return buffer.isValid();
    };
    EXPECT_FALSE(validAfter([](auto& buffer) { buffer.planes[2].address = nullptr; }));
    // A row has 16 bytes, so 24 bytes are one and a half rows.
    EXPECT_FALSE(validAfter([](auto& buffer) { buffer.setDataSize(1, 24); }));
    EXPECT_FALSE(validAfter([](auto& buffer) { buffer.setStripe(7, 4, true); }));
    EXPECT_FALSE(validAfter([](auto& buffer) { buffer.stripeLocal = false; }));
}

TEST(Rect, RoundsInwardsWithATolerance)
{
    EXPECT_EQ(roundRect({0.00005f, 1.99995f, 100, 50}), (IntRect{0, 2, 100, 50}));
    // The left edge rounds up to 1 and the right edge, 10.5, down to 10, which leaves a width of
    // 9.
    EXPECT_EQ(roundRect({0.5f, 0.5f, 10, 10}), (IntRect{1, 1, 9, 9}));
    EXPECT_EQ(roundRect({NAN, 0, 1, INFINITY}), (IntRect{0, 0, 0, INT32_MAX}));
    // Only the size has to match; the position just has to be whole within the tolerance.
    EXPECT_TRUE(isSameIntegralRect({8, 2.99995f, 100, 50}, {0, 0, 100, 50}));
    EXPECT_FALSE(isSameIntegralRect({8.5f, 0, 100, 50}, {0, 0, 100, 50}));
}

} // namespace
} // namespace talvo_plexa
