// Every type, resolution, quality and output format, with both kinds of resizer. It takes hours of processor time, so
// it runs on request (./dev sweep), and not with the other tests.

#include "tests/system/sweep.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

class FullSweep : public testing::TestWithParam<uint32_t> {
protected:
    /// Of the formats, each geometry gets every `formatStep`th, starting where the one before it left off.
    void sweep(bool onDevice, size_t formatStep)
    {
        const SweepClip clip(GetParam());
        const std::vector<SweepFormat> formats = allFormats();
        size_t tried = 0, accepted = 0, next = GetParam() % formatStep;
        for (const OUTPUT_RESOLUTION resolution : allResolutions()) {
            for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
                for (const bool fixedRatio : {false, true}) {
                    for (; next < formats.size(); next += formatStep, ++tried)
                        accepted += clip.check({resolution, quality, formats[next], fixedRatio, onDevice});
                    next -= formats.size();
                }
            }
        }
        std::printf("type %u: %zu configurations, %zu developed\n", GetParam(), tried, accepted);
    }
};

TEST_P(FullSweep, OnTheCpu)
{
    sweep(false, 1);
}

TEST_P(FullSweep, OneFormatEach)
{
    sweep(false, allFormats().size() - 1);
}

TEST_P(FullSweep, OnOpenCL)
{
    // A device without a GPU behind it is slow, so it gets a sample.
    sweep(true, 43);
}

INSTANTIATE_TEST_SUITE_P(Type, FullSweep, testing::ValuesIn(allTypes()), testing::PrintToStringParamName());

} // namespace
} // namespace talvo_plexa::test
