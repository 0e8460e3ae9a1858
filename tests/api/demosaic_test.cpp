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

} // namespace
} // namespace talvo_plexa::test
