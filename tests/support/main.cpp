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

/// The runtime's compiler gives its thread a signal stack of its own, which the sanitizer would try to unmap. And the
/// sanitizer's record of the dynamic thread-local blocks that the OpenCL loader asks for on the main thread can name a
/// range that is not mapped, which crashes the leak check at exit; unrecorded, those blocks count as heap. The
/// libraries that own them are suppressed above.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options()
{
    return "use_sigaltstack=0:intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    talvo_plexa::test::installClLayer();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
