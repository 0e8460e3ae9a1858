// The shared object, as a host that loads it at run time sees it.

#include "talvo_plexa.h"
#include "tests/support/process.h"
#include "tests/support/test_device.h"

#include <gmock/gmock.h>

#include <dlfcn.h>

namespace talvo_plexa::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::MatchesRegex;

// Runs a shell command and returns its output without blank lines or leading white space, both of
// which the space at the start of the format skips. The width of 1023 leaves room for the
// terminator; a longer line would arrive in pieces.
std::vector<std::string> linesOf(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* output = popen(command.c_str(), "r");
    for (char line[1024]; std::fscanf(output, " %1023[^\n]", line) == 1;)
        lines.emplace_back(line);
    EXPECT_EQ(pclose(output), 0) << command;
    return lines;
}

TEST(SharedLibrary, ExportsItsInterfaceAndNothingElse)
{
    const auto symbols = linesOf(TEST_NM " --dynamic --defined-only --demangle --just-symbols '" TEST_LIBRARY "'");
    const std::string classes = "talvo_plexa::(TalvoPlexa|TalvoPlexaInternal|ColorAdjustment)";
    const std::string functions = "(create|destroy)TalvoPlexa|getTalvoPlexa(ColorOptLut3d|GamutMatrix)(Ex)?";
    // MatchesRegex compares the whole symbol. The middle alternative lets through what the
    // compiler emits for a class, such as "vtable for talvo_plexa::TalvoPlexa".
    EXPECT_THAT(symbols, Each(MatchesRegex(classes + "::.*|.* for " + classes + "|" + functions)));
    // Two from create and destroy, and two getters with and without Ex: 2 + 2 * 2 = 6.
    EXPECT_THAT(symbols, Contains(MatchesRegex(functions)).Times(6));
    // The two dots stand for the empty parentheses of the demangled name, and each of the three
    // classes has one such function.
    EXPECT_THAT(symbols, Contains(MatchesRegex(classes + "::create..")).Times(3));
}

TEST(SharedLibrary, NeedsOnlyTheSystemsLibraries)
{
    // The status of a pipeline is that of its last command, so linesOf also fails the test when
    // grep finds no entry at all.
    const auto needed = linesOf(TEST_READELF " --dynamic '" TEST_LIBRARY "' | grep NEEDED");
    EXPECT_THAT(needed,
                Each(MatchesRegex(R"(.*\[(ld-linux-x86-64|lib(c|m|dl|pthread|gcc_s|stdc\+\+|[a-z]+san))\.so.*)")));
}

/// Loads the library, develops a frame, and unloads it without `deinitialize`.
Picture developOnce(DEVICE_MODE deviceMode)
{
    void* library = dlopen(TEST_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(dlerror());
    // The declarations serve only for their types: decltype does not evaluate its operand, so the
    // test itself needs no link to the library.
    const auto create = reinterpret_cast<decltype(&createTalvoPlexa)>(dlsym(library, "createTalvoPlexa"));
    const auto destroy = reinterpret_cast<decltype(&destroyTalvoPlexa)>(dlsym(library, "destroyTalvoPlexa"));

    const PlexaControl6 control{.process_mode = PROCESS_MODE_MATRIX,
                                .bitstream_group = BITSTREAM_YT41,
                                .image_size = {288, 176, 288, 176},
                                .output_resolution = OUTPUT_REZ_FULL,
                                .kelvin = 5500,
                                .device_mode = deviceMode};
    const std::vector<uint8_t> frame = readTestData("yt41_v2_288x176.frame");
    Picture picture(VideoFormat::RgbU16, 288, 176);
    const auto [address, size] = picture.userBuffers();
    // These are the addresses of the picture's own planes, so develop() writes straight into what
    // is returned.
    PlexaBuffer output{{address[0], address[1], address[2]}, {size[0], size[1], size[2]}};

    TalvoPlexa* handle = create();
    EXPECT_EQ(handle->initialize(&control), RESULT_OK);
    EXPECT_EQ(handle->develop(frame.data(), static_cast<unsigned>(frame.size()), &output), RESULT_OK);
    // Has to come before dlclose, because the code of destroy lies in the library.
    destroy(handle);

    EXPECT_EQ(dlclose(library), 0);
    // RTLD_NOLOAD never loads anything; it yields a handle only if the library is still resident,
    // so null proves that it was unloaded.
    EXPECT_EQ(dlopen(TEST_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed in memory";
    return picture;
}

void expectRepeatableLoading(DEVICE_MODE deviceMode)
{
    // The first round precedes the thread count, so threads that the process keeps after it belong
    // to the baseline, and only growth over the next five rounds fails.
    const Picture first = developOnce(deviceMode);
    const size_t threads = settledThreadCount();
    const ClSpy spy;
    for (int round = 0; round < 5; ++round)
        EXPECT_EQ(developOnce(deviceMode), first);
    EXPECT_EQ(settledThreadCount(threads), threads);
    EXPECT_EQ(spy.leakedReferences(), 0);
    // Checked in both directions: a CPU run must launch no kernel, and an OpenCL run must not
    // quietly do without.
    EXPECT_EQ(spy.launches() != 0, deviceMode == DEVICE_MODE_OPENCL);
}

TEST(SharedLibrary, CanBeLoadedAgainAndAgain)
{
    expectRepeatableLoading(DEVICE_MODE_CPU);
}

TEST(SharedLibrary, CanBeLoadedAgainAndAgainAfterUsingOpenCL)
{
    expectRepeatableLoading(DEVICE_MODE_OPENCL);
}

} // namespace
} // namespace talvo_plexa::test
