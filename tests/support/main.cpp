#include "tests/support/test_device.h"

#include <gmock/gmock.h>

/// The OpenCL runtime and its compiler keep memory for the life of the process. References that the library fails to
/// give back are counted by the test layer instead.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions()
{
    return "leak:libpocl\nleak:libLLVM\nleak:libclang-cpp\nleak:libOpenCL\nleak:libhwloc\n";
}

extern "C" [[gnu::visibility("default")]] const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

/// The runtime's compiler gives its thread a signal stack of its own, which the sanitizer would try to unmap.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}

int main(int argc, char** argv)
{
    talvo_plexa::test::installClLayer();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
