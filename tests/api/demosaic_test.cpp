#include "tests/api/host.h"
#include "tests/debayer/demosaic_models.h"
#include "tests/encoder/encoder.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

TEST(Demosaic, ALastStripeShorterThanTheLatencyIsDevelopedLikeAnyOther)
{
    // 34 stripes of 64 rows and one of 4; the high-quality core runs 6 rows behind.
    const EncodedFrame frame = encodeNoisy(yt41(48, 2180));
    DevelopRequest request = yt41Request(48, 2180);
    request.control.debayer_quality = DEBAYER_HIGH_QUALITY;
    const Picture expected = modelDemosaic(
        frame.planes, {.mode = DebayerMode::HighQuality, .black = 512, .white = 6023, .sub = ToneCurve::Logarithmic});
    EXPECT_LT(maxDifference<float>(Developer(request).develop(frame.bytes), expected), 2e-4);
}

TEST(Demosaic, AMosaicPaddedByTwoColumnsKeepsItsColoursInRegister)
{
    // With 80 active columns, the 98 stored ones are padded to 100; with 74 they are left alone. Both active areas
    // are in the middle of the mosaic.
    const EncodedFrame frame = encodeNoisy(yt41(98, 64));
    const auto develop = [&](uint32_t active) {
        return Developer(developRequest(BITSTREAM_YT41, {98, 64, active, 64})).develop(frame.bytes);
    };
    const Picture padded = develop(80), plain = develop(74);
    const Picture cut = Picture(plain.desc()).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        return padded.row<float>(p, y)[x + 2];
    });
    EXPECT_EQ(maxDifference<float>(cut, plain), 0);
}

TEST(Demosaic, AMosaicPaddedToAnOddSizeGivesTheSamePicture)
{
    // With 75 active columns or rows, the 98 stored ones are padded to 99; with 74 they are left alone.
    const EncodedFrame frame = encodeNoisy(yt41(98, 98));
    for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
        const auto develop = [&](uint32_t active) {
            DevelopRequest request = developRequest(BITSTREAM_YT41, {98, 98, active, active});
            request.control.debayer_quality = quality;
            return Developer(request).develop(frame.bytes);
        };
        const Picture odd = develop(75), even = develop(74);
        const Picture cut = Picture(even.desc()).fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
            return odd.row<float>(p, y)[x];
        });
        EXPECT_EQ(cut, even);
    }
}

} // namespace
} // namespace talvo_plexa::test
