// Every type, resolution, quality and output format, with both kinds of resizer. It takes hours of processor time, so
// it runs on request (./dev sweep), and not with the other tests.

#include "tests/system/sweep.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace talvo_plexa::test {
namespace {

/// In an order in which neighbours mostly have one output shape: with the resizers that `fixedRatio` allows.
std::vector<Configuration> allConfigurations(std::initializer_list<bool> fixedRatio = {false, true})
{
    std::vector<Configuration> all;
    for (const OUTPUT_RESOLUTION resolution : allResolutions()) {
        for (const SweepFormat format : allFormats()) {
            for (const DEBAYER_QUALITY quality : {DEBAYER_STANDARD_QUALITY, DEBAYER_HIGH_QUALITY}) {
                for (const bool fixed : fixedRatio)
                    all.push_back({resolution, quality, format, fixed});
            }
        }
    }
    return all;
}

class FullSweep : public testing::TestWithParam<uint32_t> {
protected:
    /// Checks every `step`th configuration. A prime step gives each type a different, well-mixed sample.
    void sweep(size_t step, bool onDevice, uint32_t threads, std::vector<Configuration> all = allConfigurations())
    {
        SweepClip clip(GetParam());
        size_t tried = 0, accepted = 0;
        for (size_t i = GetParam() % step; i < all.size(); i += step, ++tried) {
            all[i].onDevice = onDevice;
            all[i].threads = threads;
            accepted += clip.check(all[i]);
        }
        std::printf("type %u: %zu configurations, %zu developed\n", GetParam(), tried, accepted);
    }
};

// The whole sweep, in two halves that can be run apart.
TEST_P(FullSweep, EverythingWithFreeResizer)
{
    sweep(1, false, 1, allConfigurations({false}));
}

TEST_P(FullSweep, EverythingWithFixedRatio)
{
    sweep(1, false, 1, allConfigurations({true}));
}

TEST_P(FullSweep, SampleWithThreads)
{
    sweep(53, false, 5);
}

TEST_P(FullSweep, SampleOnOpenCL)
{
    sweep(211, true, 1);
}

INSTANTIATE_TEST_SUITE_P(Type, FullSweep, testing::ValuesIn(allTypes()), testing::PrintToStringParamName());

} // namespace
} // namespace talvo_plexa::test
