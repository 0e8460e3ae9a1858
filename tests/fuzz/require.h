// The fuzzers' own checks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace talvo_plexa::test {

/// Ends the run as a finding, with `what` and the library's `error`.
inline void require(bool condition, const char* what, const std::string& error)
{
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", what, error.c_str());
        std::abort();
    }
}

} // namespace talvo_plexa::test
