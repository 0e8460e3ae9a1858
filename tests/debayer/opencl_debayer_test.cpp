// "Debayer" and "GpuFullDebayer", against the CPU cores.
#include "debayer/cpu/cpu_debayer.h"
#include "debayer/cpu/tone_tables.h"
#include "debayer/debayer_param.h"
#include "debayer/opencl/debayer.h"
#include "debayer/opencl/gpu_full_debayer.h"
#include "tests/support/test_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace talvo_plexa::test {
namespace {

constexpr auto kDouble = VideoFormat::DoubleBayerU16, kSingle = VideoFormat::SingleBayerU16;
constexpr uint32_t kBlack = 512, kWhite = 4608;

struct KernelSet {
    const char* name;
    bool full; ///< Belongs to "GpuFullDebayer".
    VideoFormat format;
    DebayerMode mode;
    ToneCurve curve;
    const char* lastKernel;
    double tolerance; ///< Against the CPU; 0 where the device computes every bit of the CPU's values but its quotients.
    bool divides;     ///< Normalises, or weighs two directions, by a quotient that a device may round otherwise.

    DebayerModuleParam param() const { return {.mode = mode, .black = kBlack, .white = kWhite, .sub = curve}; }
    uint32_t scale() const { return mode == DebayerMode::DoubleResolution ? 2 : 1; }
};

using enum DebayerMode;
using enum ToneCurve;
constexpr KernelSet kStandard{"Standard", false, kDouble, Standard, Power, "oclTest001", 0, true};
// The high-quality sets that take their output from a table may take the entry beside the CPU's, where the last bit of
// a sum or a quotient decides: one step of the power curve near the brightest noise.
constexpr double kTableStep = 4e-4;
constexpr KernelSet kDlmmse{"Dlmmse",   false, kDouble, HighQuality, Power, "DBRaw_DLMMSE_MakeRB_kernel",
                            kTableStep, true};
constexpr KernelSet kDlmmseLog{"DlmmseLog", false, kDouble, HighQuality, Logarithmic, "DBRaw_DLMMSE_MakeRB_kernel",
                               kTableStep,  true};
constexpr KernelSet k8k{"DoubleResolution",      false, kDouble, DoubleResolution, Power,
                        "DBRaw_8k_Proc2_kernel", 1e-6,  true};
constexpr KernelSet kSingleStandard{"SingleStandard",          false, kSingle, Standard, Linear,
                                    "DBRaw_KB7_MakeRB_kernel", 1e-6,  true};
constexpr KernelSet kSingleHq{"SingleHq", false, kSingle, HighQuality, Power, "DBRaw_KB7_MakeG2_kernel",
                              kTableStep, true};
constexpr KernelSet kSingleHqLog{"SingleHqLog", false, kSingle, HighQuality, Logarithmic, "DBRaw_KB7_MakeG2_kernel",
                                 kTableStep,    true};
constexpr KernelSet kFullKa9{"FullKa9", true, kDouble, Standard, Linear, "DBRaw_KA9_Kernel", 0, true};
constexpr KernelSet kFullStandard{"FullStandard", true, kSingle, Standard, Linear, "DBRaw_KB7_RB_Kernel", 1e-6, true};
// Its quotients are corrected to the nearest float, as the CPU's are.
constexpr KernelSet kFullHq{"FullHq", true, kSingle, HighQuality, Logarithmic, "DBRaw_KB7_HQ_Output_Kernel", 0, false};

/// The largest magnitude of a float picture's samples.
double largestMagnitude(const Picture& picture)
{
    double largest = 0;
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        for (uint32_t y = 0; y < picture.height(p); ++y) {
            for (uint32_t x = 0; x < picture.width(p); ++x)
                largest = std::max(largest, std::fabs(double{picture.row<float>(p, y)[x]}));
        }
    }
    return largest;
}

/// What a set's device picture may part from `cpu`, the CPU's, by. A device may take a quotient 2.5 units in the last
/// place (u, 2^-23 of its magnitude) off, where the CPU rounds to half of one. The scale of the levels, common to every
/// value, then moves each by 3u of itself and a rounding: 4u of the largest, M. The weight of two directions is the
/// share of one activity in their sum, and the scale leaves that share alone but for the roundings of the sums, up to
/// 8 in each, so with its own quotient the weight moves by 3u + 2 * 8u of itself; the blend moves by that times the
/// distance of the two estimates, 2M at most: 38u of M. The remaining sums and differences of a pixel add no more than
/// 20 roundings: 62u in all, 64u of M with the rest.
double allowance(const KernelSet& set, const Picture& cpu)
{
    constexpr double kQuotientUlps = 64;
    return set.tolerance + (set.divides ? std::ldexp(kQuotientUlps * largestMagnitude(cpu), -23) : 0);
}

void PrintTo(const KernelSet& set, std::ostream* out)
{
    *out << set.name;
}

/// `stripeRows` counts rows of the picture.
struct DeviceChain : TestChain {
    DeviceChain(const KernelSet& set, const Picture& mosaic, uint32_t stripeRows = 16, uint32_t white = kWhite,
                bool overlap = false)
        : TestChain(mosaic, {.stripeRows = set.format == kSingle ? stripeRows / 2 : stripeRows, .overlap = overlap})
    {
        DebayerModuleParam param = set.param();
        param.white = white;
        if (set.full)
            add("D", createGpuFullDebayer(), BufferType::ClBuffer,
                GpuFullDebayerParam{kBlack, white, set.mode == HighQuality});
        else
            add("D", createDebayer(), BufferType::ClBuffer, param);
    }
};

Picture developOnCpu(const KernelSet& set, const Picture& mosaic, uint32_t white = kWhite)
{
    DebayerModuleParam param = set.param();
    param.white = white;
    TestChain chain(mosaic);
    chain.add("CpuDebayer", createCpuDebayer(), BufferType::Host, param);
    return chain.run(mosaic);
}

/// Strong noise that reaches from below black to far above white, with some codes at white, beside faint noise, in
/// which the weights are at their most delicate.
Picture noisyMosaic(VideoFormat format, uint32_t width, uint32_t height, uint32_t seed = 0)
{
    Picture mosaic(format, width, height);
    return mosaic.fill<uint16_t>([&](uint32_t p, uint32_t x, uint32_t y) {
        const double noise = Picture::noise(p + 3 * seed, x, y);
        if (x < mosaic.width(p) * 2 / 3)
            return noise < 0.05 ? kWhite : 12000 * noise;
        return 1000 * (p + 1) + 4 * noise;
    });
}

class OpenCLKernelSet : public testing::TestWithParam<KernelSet> {};

/// The mosaic mirrored about each of its edges without repeating the edge, `margin` pixels further each way. The
/// margin is even, so that every site keeps its colour.
Picture mirrorExtended(const Picture& mosaic, uint32_t margin)
{
    const bool single = mosaic.format() == kSingle;
    const int width = static_cast<int>(mosaic.width(kGreenPlane));
    const int height = static_cast<int>(single ? 2 * mosaic.height(kGreenPlane) : mosaic.height(kGreenPlane));
    const auto mirror = [](int i, int count) {
        i = std::abs(i);
        return i < count ? i : 2 * (count - 1) - i;
    };
    // The plane, plane row and index of pixel (y, x)'s green or of its site.
    const auto locate = [single](int y, int x, bool green) {
        if (single) {
            const bool isGreen = (x + y) % 2 != 0;
            return std::tuple{isGreen ? kGreenPlane : y % 2 == 0 ? kRedPlane : kBluePlane, y / 2, isGreen ? x : x / 2};
        }
        return std::tuple{green ? kGreenPlane : (x + y) % 2 == 0 ? kRedPlane : kBluePlane, green ? y : y / 2, x};
    };
    Picture extended(mosaic.format(), width + 2 * margin, height + 2 * margin);
    for (int y = 0; y < height + 2 * static_cast<int>(margin); ++y) {
        for (int x = 0; x < width + 2 * static_cast<int>(margin); ++x) {
            const int sourceY = mirror(y - static_cast<int>(margin), height);
            const int sourceX = mirror(x - static_cast<int>(margin), width);
            for (const bool green : {true, false}) {
                if (single && !green)
                    continue;
                const auto [p, row, index] = locate(y, x, green);
                const auto [q, sourceRow, sourceIndex] = locate(sourceY, sourceX, green);
                extended.row<uint16_t>(p, row)[index] = mosaic.row<uint16_t>(q, sourceRow)[sourceIndex];
            }
        }
    }
    return extended;
}

/// The part of a float picture that lies `margin` pixels in from each edge.
Picture cropped(const Picture& picture, uint32_t margin)
{
    Picture inner(picture.format(), picture.width() - 2 * margin, picture.height() - 2 * margin);
    return inner.fill<float>(
        [&](uint32_t p, uint32_t x, uint32_t y) { return picture.row<float>(p, y + margin)[x + margin]; });
}

/// The CPU's picture of the mosaic mirrored about its edges: what a demosaic gives when its window reads the mosaic
/// mirrored. The CPU's own borders lie in the margin, which is cut off again.
Picture developMirroredOnCpu(const KernelSet& set, const Picture& mosaic, uint32_t white = kWhite)
{
    constexpr uint32_t kMargin = 16;
    return cropped(developOnCpu(set, mirrorExtended(mosaic, kMargin), white), kMargin * set.scale());
}

TEST_P(OpenCLKernelSet, GivesTheCpusPictureAcrossSeamsWhateverCameBefore)
{
    const KernelSet& set = GetParam();
    constexpr uint32_t kWidth = 136; // Three bands of columns.
    struct Shape {
        uint32_t height, stripeRows;
        bool overlap;
    };
    // More stripes than buffers; last stripes that are full, short and shorter than any kernel's reach; a lone stripe.
    for (const auto [height, stripeRows, overlap] :
         {Shape{96, 16, true}, {44, 16, false}, {34, 16, false}, {20, 32, false}}) {
        SCOPED_TRACE(height);
        const Picture first = noisyMosaic(set.format, kWidth, height),
                      second = noisyMosaic(set.format, kWidth, height, 1);
        DeviceChain chain(set, first, stripeRows, kWhite, overlap);
        const ClSpy spy;
        const Picture picture = chain.run(first);
        EXPECT_EQ(spy.launches(set.lastKernel), ceilDiv(height, stripeRows));
        const Picture mirrored = developMirroredOnCpu(set, first), other = developMirroredOnCpu(set, second);
        EXPECT_LE(maxDifference<float>(picture, mirrored), allowance(set, mirrored));
        EXPECT_LE(maxDifference<float>(picture, developOnCpu(set, first)), allowance(set, mirrored));
        EXPECT_LE(maxDifference<float>(chain.run(second), other), allowance(set, other));
        EXPECT_EQ(chain.run(first), picture);
    }
}

TEST_P(OpenCLKernelSet, KeepsAFlatMosaicFlatUpToEveryEdge)
{
    // With the levels of a camera, so that a curve's value falls between two table entries.
    const KernelSet& set = GetParam();
    constexpr uint32_t kCameraWhite = 6023;
    const Picture mosaic = Picture(set.format, 136, 44).fill<uint16_t>([](auto...) { return 2560; });
    const Picture centre = developOnCpu(set, mosaic, kCameraWhite);
    const float value = centre.row<float>(kGreenPlane, centre.height() / 2)[centre.width() / 2];
    const ClSpy spy;
    const Picture picture = DeviceChain(set, mosaic, 16, kCameraWhite).run(mosaic);
    EXPECT_EQ(spy.launches(set.lastKernel), 3u);
    EXPECT_LE(maxDifference<float>(picture, Picture(picture.desc()).fill<float>([&](auto...) { return value; })), 1e-6);
    if (set.curve == Logarithmic && set.mode == HighQuality) {
        EXPECT_NEAR(value, 0.3716480f, 1e-7); // An entry of the table, not the linear 0.3716204.
    }
}

INSTANTIATE_TEST_SUITE_P(Debayer, OpenCLKernelSet,
                         testing::Values(kStandard, kDlmmse, kDlmmseLog, k8k, kSingleStandard, kSingleHq, kSingleHqLog,
                                         kFullKa9, kFullStandard, kFullHq),
                         testing::PrintToStringParamName());

/// The most entries of the CPU's table back from the curve that lie between a pixel of `a` and the same of `b`.
ptrdiff_t maxTableSteps(const KernelSet& set, const Picture& a, const Picture& b)
{
    constexpr size_t kEntries = 65536;
    ToneTables tables;
    EXPECT_TRUE(tables.buildToneLuts(set.curve, kBlack, kWhite));
    std::vector<float> inverse(kEntries);
    for (size_t i = 0; i < kEntries; ++i)
        inverse[i] = static_cast<float>(i) / (set.curve == Logarithmic ? 8192 : 256);
    tables.toneInverse(inverse.data(), kEntries);

    ptrdiff_t most = 0;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        for (uint32_t y = 0; y < a.height(p); ++y) {
            for (uint32_t x = 0; x < a.width(p); ++x) {
                const auto entry = [&](const Picture& picture) {
                    return std::ranges::lower_bound(inverse, picture.row<float>(p, y)[x]) - inverse.begin();
                };
                most = std::max(most, std::abs(entry(a) - entry(b)));
            }
        }
    }
    return most;
}

TEST(OpenCLDebayer, TakesTheCpusTableEntriesUpToTheBrightestHighlights)
{
    // Up here the entries lie up to 0.02 apart. Where the CPU's value lies almost half-way between two, the last bit
    // of a sum decides.
    for (const KernelSet& set : {kFullHq, kDlmmseLog, kSingleHqLog, kDlmmse, kSingleHq}) {
        SCOPED_TRACE(set.name);
        const Picture mosaic = Picture(set.format, 256, 96).fillWithNoise<uint16_t>(0, UINT16_MAX);
        const ClSpy spy;
        const Picture picture = DeviceChain(set, mosaic, 32).run(mosaic);
        EXPECT_EQ(spy.launches(set.lastKernel), 3u);
        EXPECT_LE(maxTableSteps(set, picture, developMirroredOnCpu(set, mosaic)), set.tolerance == 0 ? 0 : 1);
    }
}

/// Runs the one stripe of an 8-row frame into a destination of 16 rows, and returns all of them.
Picture runShortFrame(const KernelSet& set, const Picture& mosaic, bool skipBlackFill)
{
    const DevicePicture source(mosaic), destination(Picture(VideoFormat::RgbF32, mosaic.width(1), 16));
    CommonParam common{.dstBufferType = BufferType::ClBuffer, .clResource = &testDevice(), .srcDesc = mosaic.desc()};
    common.srcDesc.bufferType = BufferType::ClBuffer;
    for (PlaneDesc& plane : common.srcDesc.plane)
        plane.height /= 2;
    DebayerModuleParam param = set.param();
    param.skipBlackFill = skipBlackFill;

    const ModulePtr module = createDebayer();
    ModuleOutputInfo info;
    EXPECT_EQ(module->getOutputInfo(&common, &param, &info), ModuleStatus::Ok);
    EXPECT_EQ(module->initialize(&common, &param), ModuleStatus::Ok);
    FixedVideoBuffer src, dst;
    src.desc = common.srcDesc;
    dst.desc = info.desc;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        src.planes[p] = {source.userBuffers().plane[p], src.desc.plane[p].size / 2, 0};
        dst.planes[p].address = destination.userBuffers().plane[p];
    }
    src.endOfFrame = true;

    const cl_command_queue queue = testDevice().queue;
    module->setParam(nullptr);
    EXPECT_EQ(module->process(queue, &src, &dst), ModuleStatus::InvalidState);
    EXPECT_STREQ(module->getErrorMessage(), "Src Sub Buffer is not supported,Yet.");
    src.stripeLocal = dst.stripeLocal = true;
    EXPECT_EQ(module->process(queue, &src, &dst), ModuleStatus::Ok);
    EXPECT_EQ(module->process(queue, nullptr, &dst), ModuleStatus::Ok);
    EXPECT_EQ(module->getState(), ModuleState::Idle);
    return destination.download();
}

TEST(OpenCLDebayer, KeepsAFlatColourUpToTheBorderAndBlackensOnlyRowsBelowTheFrame)
{
    for (const KernelSet& set : {kStandard, kDlmmse, kSingleStandard}) {
        SCOPED_TRACE(set.name);
        Picture mosaic(set.format, 24, 16), expected(VideoFormat::RgbF32, 24, 16);
        mosaic.fill<uint16_t>([&](uint32_t p, uint32_t, uint32_t y) {
            return y < mosaic.height(p) / 2 ? kBlack + 1024 * (p + 1) : UINT16_MAX;
        });
        expected.fill<float>([](uint32_t p, uint32_t, uint32_t y) { return y < 8 ? 0.25 * (p + 1) : 0.0; });
        EXPECT_LT(maxDifference<float>(runShortFrame(set, mosaic, false), expected), 2e-4);
        EXPECT_NE(runShortFrame(set, mosaic, true).row<float>(0, 15)[0], 0.0f);
    }
}

TEST(OpenCLDebayer, ReportsItsOutputAndMemory)
{
    const auto describe = [](const ModulePtr& module, VideoFormat format, uint32_t width, const auto& param) {
        CommonParam common;
        common.srcDesc.format = format;
        common.srcDesc.plane[kGreenPlane] = {width * (format == kDouble ? 512 : 256), width, 2204};
        ModuleOutputInfo info;
        EXPECT_EQ(module->getOutputInfo(&common, &param, &info), ModuleStatus::Ok);
        return info;
    };
    EXPECT_EQ(describe(createDebayer(), kDouble, 4160, kDlmmse.param()).deviceBytes, 37'273'600u);
    const ModuleOutputInfo doubled = describe(createDebayer(), kDouble, 4160, k8k.param());
    EXPECT_EQ(doubled.desc.plane[0], (PlaneDesc{8320 * 512 * 4, 8320, 4408}));
    EXPECT_EQ(doubled.deviceBytes, 0u);
    EXPECT_EQ(describe(createGpuFullDebayer(), kSingle, 4096, GpuFullDebayerParam{0, 1, true}).deviceBytes,
              30'212'096u);
    EXPECT_EQ(describe(createGpuFullDebayer(), kSingle, 4096, GpuFullDebayerParam{0, 1, false}).deviceBytes,
              4'325'376u);
}

void expectRefusal(const KernelSet& set, ModuleStatus status, const std::string& text, uint32_t white = kWhite)
{
    SCOPED_TRACE(set.name);
    const ClSpy spy;
    {
        DeviceChain chain(set, Picture(set.format, 24, 16), 16, white);
        EXPECT_EQ(chain.initialize(), status);
        EXPECT_EQ(chain.error(), "D: " + text);
    }
    EXPECT_EQ(spy.leakedReferences(), 0);
}

TEST(OpenCLDebayer, RefusesWhatItCannotRunOnOrCompute)
{
    testDevice();
    expectRefusal(kStandard, ModuleStatus::InvalidParameter, "", kBlack);
    expectRefusal(kFullHq, ModuleStatus::InvalidParameter, "Invalid black/white value", kBlack);
    expectRefusal({"Single8k", false, kSingle, DoubleResolution, Linear, ""}, ModuleStatus::Failed, "");
    {
        const FakeDeviceInfo cpu(CL_DEVICE_TYPE, CL_DEVICE_TYPE_CPU);
        expectRefusal(kStandard, ModuleStatus::InvalidState, "Not Supported OpenCL CPU Device");
        expectRefusal(kSingleHq, ModuleStatus::InvalidState, "Not Supported OpenCL Cpu Device.");
    }
    const FakeDeviceInfo small(CL_DEVICE_MAX_WORK_GROUP_SIZE, 32);
    expectRefusal(kStandard, ModuleStatus::InvalidState,
                  "Work-group size too small for the device demosaic (CL_KERNEL_WORK_GROUP_SIZE) 32 < 64.");
}

TEST(OpenCLDebayer, SaysWhyAFrameOrItsStripesAreTooShortForItsKernels)
{
    constexpr const char* kWhy = " rows: the device demosaic needs an even number of rows, at least 8, since its "
                                 "kernels read rows of the neighbouring stripes but none beyond them";
    struct Case {
        KernelSet set;
        uint32_t height, stripeRows;
        std::string text;
    };
    const Case cases[] = {{kStandard, 2, 16, "A frame of 2"}, {kStandard, 6, 16, "A frame of 6"},
                          {kDlmmse, 4, 16, "A frame of 4"},   {kStandard, 9, 16, "A frame of 9"},
                          {kStandard, 16, 6, "Stripes of 6"}, {kSingleStandard, 6, 16, "A frame of 6"}};
    testDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set.name << ", " << c.height << " by " << c.stripeRows);
        DeviceChain chain(c.set, Picture(c.set.format, 24, c.height), c.stripeRows);
        EXPECT_EQ(chain.initialize(), ModuleStatus::InvalidParameter);
        EXPECT_EQ(chain.error(), "D: " + c.text + kWhy);
    }
}

TEST(OpenCLDebayer, NamesTheStepOfASetUpThatFailedAndLeaksNothing)
{
    struct Case {
        KernelSet set;
        const char* call;
        size_t skipped;
        ModuleStatus status;
        const char* text;
    };
    const Case cases[] = {
        {kDlmmse, "clCreateBuffer", 6, ModuleStatus::ClAllocFailed, "CL Memory Alloc error (B4)"},
        {k8k, "clCreateBuffer", 4, ModuleStatus::ClAllocFailed, "CL Memory Alloc error (A6)"},
        {kSingleStandard, "clCreateBuffer", 6, ModuleStatus::ClAllocFailed, "CL Memory Alloc error (B6)"},
        {kStandard, "clSetKernelArg", 1, ModuleStatus::InvalidState, "Set Kernel0 Arg(STD)"},
        {kSingleHq, "clCreateKernel", 2, ModuleStatus::InvalidState, "C Kernel(A4)"},
        {kFullHq, "clCreateImage2D", 0, ModuleStatus::ClError, "Failed to clCreateImage2D() : -5"},
    };
    testDevice();
    for (const Case& c : cases) {
        const ClFailure failure(c.call, c.skipped);
        expectRefusal(c.set, c.status, c.text);
    }
}

TEST(OpenCLDebayer, NoFailedCallPassesForAPictureOrSpoilsTheNextFrame)
{
    for (const KernelSet& set : {kStandard, k8k, kFullStandard}) {
        const Picture mosaic = noisyMosaic(set.format, 136, 32);
        DeviceChain chain(set, mosaic);
        const Picture expected = chain.run(mosaic);
        for (const char* call : {"clSetKernelArg", "clEnqueueNDRangeKernel"}) {
            const ClSpy spy;
            ASSERT_EQ(chain.run(mosaic), expected);
            for (size_t skipped = 0, calls = spy.calls(call); skipped < calls; ++skipped) {
                const ClFailure failure(call, skipped);
                Picture picture;
                ASSERT_TRUE(chain.run(mosaic, picture) != ModuleStatus::Ok || picture == expected)
                    << set.name << ", " << call << " " << skipped;
            }
        }
        EXPECT_EQ(chain.run(mosaic), expected);
    }
}

TEST(OpenCLDebayer, FullDebayerGivesTheCpusPictureOfAnyWidthAndOfPicturesSmallerThanItsWindows)
{
    // Widths whose half, or which themselves, are no multiple of 4; odd widths, whose last column has no sites of its
    // own; pictures that a window reaches across more than once, in one stripe and in several.
    struct Shape {
        uint32_t width, height, stripeRows;
    };
    constexpr Shape kShapes[] = {{20, 16, 16}, {22, 16, 16}, {130, 20, 16}, {8, 4, 16}, {4, 8, 16},
                                 {2, 6, 16},   {6, 2, 16},   {6, 16, 16},   {8, 12, 4}, {10, 2, 2},
                                 {21, 16, 16}, {99, 12, 8},  {7, 6, 16}};
    for (const KernelSet& set : {kFullStandard, kFullHq}) {
        for (const auto& [width, height, stripeRows] : kShapes) {
            SCOPED_TRACE(testing::Message() << set.name << ", " << width << " x " << height);
            for (const Picture& mosaic :
                 {noisyMosaic(kSingle, width, height),
                  Picture(kSingle, width, height).fill<uint16_t>([](uint32_t p, auto...) { return 900 + 700 * p; })}) {
                DeviceChain chain(set, mosaic, stripeRows);
                const ClSpy spy;
                const Picture cpu = developOnCpu(set, mosaic);
                EXPECT_LE(maxDifference<float>(chain.run(mosaic), cpu), allowance(set, cpu));
                EXPECT_EQ(spy.launches(set.lastKernel), ceilDiv(height, stripeRows));
            }
        }
    }
}

} // namespace
} // namespace talvo_plexa::test
