/*
 * Checks the OpenCL layer from the bottom up: loading the runtime, judging and naming a device,
 * choosing one, and building programs through a cache. The device tests all ask the shared test
 * device, and bend a single answer of it with a scoped `FakeDeviceInfo` or make one call fail with
 * a scoped `ClFailure`, so that each object's end restores the real behaviour. The cache tests
 * cannot see a hit directly, so they run the kernel for its result and count through `ClSpy` how
 * often a program was made from source.
 */
#include "opencl/device.h"
#include "opencl/kernel.h"
#include "tests/support/test_device.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {
namespace {

TEST(OpenCLLoader, RefusesAMissingOrIncompleteRuntime)
{
    ClApiTable table;
    EXPECT_FALSE(table.load("libNoSuchRuntime.so.1"));
    // The maths library exists but has no OpenCL entry points, so opening a library is not enough
    // for a load to succeed.
    EXPECT_FALSE(table.load("libm.so.6"));
    EXPECT_TRUE(loadOpenCL());
    EXPECT_TRUE(isOpenCLAvailable());
}

bool isSuitable()
{
    // Starts as true, so that a check that wrote no answer would fail the refusals below. An
    // unsuitable device is an answer and not an error: the call returns 0 either way.
    bool suitable = true;
    EXPECT_EQ(checkOpenCLDevice(testDevice().device, &suitable, {}), 0);
    return suitable;
}

TEST(OpenCLDevice, IsSuitableOnlyWhenEveryRuleHolds)
{
    // The unchanged device has to pass first, or the refusals would prove nothing about the one
    // property each of them changes.
    EXPECT_TRUE(isSuitable());
    const auto suitableWith = [](cl_device_info what, auto value) {
        const FakeDeviceInfo fake(what, value);
        return isSuitable();
    };
    EXPECT_FALSE(suitableWith(CL_DEVICE_TYPE, cl_ulong{CL_DEVICE_TYPE_CPU}));
    // The GPU bit is set here too, but beside another one: the type must match as a whole.
    EXPECT_FALSE(suitableWith(CL_DEVICE_TYPE, cl_ulong{CL_DEVICE_TYPE_GPU | CL_DEVICE_TYPE_DEFAULT}));
    EXPECT_FALSE(suitableWith(CL_DEVICE_VENDOR, "GenuineIntel"));
    EXPECT_FALSE(suitableWith(CL_DEVICE_IMAGE_SUPPORT, cl_ulong{CL_FALSE}));
    EXPECT_FALSE(suitableWith(CL_DEVICE_IMAGE2D_MAX_WIDTH, cl_ulong{16383}));
    EXPECT_FALSE(suitableWith(CL_DEVICE_VERSION, "OpenCL 1.0 old"));
    EXPECT_FALSE(suitableWith(CL_DEVICE_OPENCL_C_VERSION, "OpenCL C 1.0"));
}

TEST(OpenCLDevice, RecognisesVendors)
{
    struct Case {
        std::string vendor, version;
        bool apple, nvidia, nvidiaAnywhere;
    };
    // Case does not matter, and the version can name the vendor as well. A name that starts after
    // 199 other characters is still found by `isNvidiaOpenCLDevice`, one after 200 is not, while
    // `isNvidiaDevice` finds both.
    const Case cases[] = {
        {"Apple", "OpenCL 1.2", true, false, false},
        {"nvidia corporation", "OpenCL 1.2", false, true, true},
        {"Other", "OpenCL 3.0 Cuda", false, true, true},
        {std::string(199, 'x') + "NVIDIA", "OpenCL 1.2", false, true, true},
        {std::string(200, 'x') + "NVIDIA", "OpenCL 1.2", false, false, true},
        {"Apple NVIDIA", "OpenCL 1.0", false, false, true},
    };
    const cl_device_id device = testDevice().device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        const FakeDeviceInfo vendor(CL_DEVICE_VENDOR, c.vendor.c_str()), version(CL_DEVICE_VERSION, c.version.c_str());
        bool apple = false, nvidia = false;
        ASSERT_EQ(isAppleOpenCLDevice(device, &apple, {}), 0);
        ASSERT_EQ(isNvidiaOpenCLDevice(device, &nvidia, {}), 0);
        EXPECT_EQ(apple, c.apple);
        EXPECT_EQ(nvidia, c.nvidia);
        EXPECT_EQ(isNvidiaDevice(device), c.nvidiaAnywhere);
    }
}

TEST(OpenCLDevice, SelectionSaysWhyItFailed)
{
    // Starts as a real device, so that the null below shows that a failed selection clears it.
    cl_device_id device = testDevice().device;
    ErrorText text;
    {
        const FakeDeviceInfo vendor(CL_DEVICE_VENDOR, "Intel");
        // With its only change in the vendor the device is passed over, and that is reported as
        // -1, OpenCL's code for no device found.
        EXPECT_EQ(selectOpenCLDevice(&device, text.buffer()), -1);
        EXPECT_EQ(device, nullptr);
        EXPECT_STREQ(text.c_str(), "Failed to clGetDeviceIDs(): -1");
    }
    const ClFailure failure("clGetDeviceInfo");
    EXPECT_EQ(selectOpenCLDevice(&device, text.buffer()), -1);
    EXPECT_STREQ(text.c_str(), "Failed to clGetDeviceInfo(CL_DEVICE_TYPE): -5");
}

// Runs each test under a spy, whose count of references must be back at zero when the test ends,
// failed builds included.
class OpenCLProgramCache : public testing::Test {
protected:
    /// Builds a program that stores VALUE, and runs it.
    int buildAndRun(const char* options)
    {
        // The kernel is named after the running test, so the source differs from test to test and
        // none finds a program that another has cached.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string source = "__kernel void " + name + "(__global int* out) { *out = VALUE; }";
        ClKernelHolder holder;
        ClMemory out;
        int value = 0;
        EXPECT_EQ(holder.create(device, source.c_str(), name.c_str(), options), CL_SUCCESS);
        createClBuffer(out, device.context, CL_MEM_WRITE_ONLY, sizeof value);
        launchKernel(device.queue, holder.kernel(), 1, {}, out);
        // A blocking read, so `value` is filled before it is returned. It starts at 0, which no
        // test uses as VALUE, so a kernel that did not run shows.
        cl().clEnqueueReadBuffer(device.queue, out.get(), CL_TRUE, 0, sizeof value, &value, 0, nullptr, nullptr);
        return value;
    }

    // Programs made from a cached binary go through another call and are not counted.
    size_t compilations() const { return spy.calls("clCreateProgramWithSource"); }
    void TearDown() override { EXPECT_EQ(spy.leakedReferences(), 0); }

    const ClResource& device = testDevice();
    ClSpy spy;
};

TEST_F(OpenCLProgramCache, CompilesOncePerSourceOptionsAndDeviceName)
{
    EXPECT_EQ(buildAndRun("-DVALUE=1"), 1);
    EXPECT_EQ(buildAndRun("-DVALUE=2"), 2);
    EXPECT_EQ(buildAndRun("-DVALUE=1"), 1);
    EXPECT_EQ(compilations(), 2u);

    // Only the name changes, not the device or the source, and yet the cached program must not be
    // used.
    const FakeDeviceInfo name(CL_DEVICE_NAME, "Another device");
    EXPECT_EQ(buildAndRun("-DVALUE=1"), 1);
    EXPECT_EQ(compilations(), 3u);
}

TEST_F(OpenCLProgramCache, CompilesWhenTheBinaryIsRefused)
{
    buildAndRun("-DVALUE=3");
    // Refuses the cached binary once when it is loaded and once when it is built. Each time the
    // source is compiled again, which makes 1 + 2 = 3 compilations. The second refusal must hit
    // one build only, as the fallback needs `clBuildProgram` too.
    for (const char* step : {"clCreateProgramWithBinary", "clBuildProgram"}) {
        const ClFailure refusal(step, 0, CL_INVALID_BINARY);
        EXPECT_EQ(buildAndRun("-DVALUE=3"), 3) << step;
    }
    EXPECT_EQ(compilations(), 3u);
}

TEST_F(OpenCLProgramCache, KeepsNothingOfAFailedBuild)
{
    // The length of 21 passed below ends the source right after the opening bracket, so it cannot
    // compile.
    const std::string_view blob = "__kernel void broken( and what lies past the blob";
    cl_program program = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(buildScrambledProgramCached(&program, device.context, device.device, blob.data(), 21, nullptr),
                  CL_BUILD_PROGRAM_FAILURE);
        // A failed build still hands out a program, which the caller has to release.
        EXPECT_NE(program, nullptr);
    }
    EXPECT_EQ(compilations(), 2u);
    EXPECT_EQ(releaseProgram(&program), CL_SUCCESS);
    // Releasing the same variable a second time must succeed and do nothing.
    EXPECT_EQ(releaseProgram(&program), CL_SUCCESS);
}

} // namespace
} // namespace talvo_plexa::test
