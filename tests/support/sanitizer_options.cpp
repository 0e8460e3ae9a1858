// What the sanitizers are told in every test program and fuzzer. Each of them may load the OpenCL runtime, whose habits
// are the reason for most of it. Built once for the tests and once, with TEST_FUZZER, for the fuzzers.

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
#define OPENCL_RUNTIME_OPTIONS "use_sigaltstack=0:intercept_tls_get_addr=0"

#ifdef TEST_FUZZER
/// As the runtime starts, its compiler takes SIGABRT, SIGSEGV, SIGILL and SIGBUS for a handler that gives each back to
/// the one before it and returns. A fault then happens again and reaches libFuzzer; but `abort` meets its default
/// action instead, and the process ends without leaving the input. AddressSanitizer takes SIGABRT here and keeps it
/// (2); its report ends in the death callback, where libFuzzer writes the input as for any other finding. And a run
/// makes hundreds of small buffers: a quarantine that holds a few runs' worth spares it as many fresh pages.
#define PROGRAM_OPTIONS                                                                                                \
    ":handle_abort=2:quarantine_size_mb=4:malloc_context_size=4:allocator_release_to_os_interval_ms=-1"
#else
#define PROGRAM_OPTIONS ""
#endif

extern "C" [[gnu::visibility("default")]] const char* __asan_default_options()
{
    return OPENCL_RUNTIME_OPTIONS PROGRAM_OPTIONS;
}
