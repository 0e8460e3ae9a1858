// How modules, buffer managers and the executor report failure: a status and a text.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <span>

namespace talvo_plexa {

enum class ModuleStatus : uint32_t {
    Ok = 0,
    Failed = 1,            ///< A worker pool or an engine's helper failed.
    ClError = 2,           ///< An OpenCL call returned an error.
    OutOfMemory = 3,       ///< A host allocation failed.
    ClAllocFailed = 4,     ///< An OpenCL memory object could not be created or mapped.
    InvalidParameter = 5,  ///< An argument is missing or inconsistent.
    InvalidCodestream = 6, ///< The frame could not be decoded.
    Unsupported = 7,       ///< An unsupported request, or a call out of order.
    NotSupportedYet = 8,   ///< A combination that a stage does not support yet.
    InvalidState = 9,      ///< An internal inconsistency, or a refused change of parameters.
};

/// Returns a failing status to the caller; goes on after success.
#define TALVO_PLEXA_TRY(expression)                                                                                    \
    do {                                                                                                               \
        if (const ::talvo_plexa::ModuleStatus tried_ = (expression); tried_ != ::talvo_plexa::ModuleStatus::Ok)        \
            return tried_;                                                                                             \
    } while (false)

/// For teardowns, which go on after a failure and report the first.
constexpr void keepFirstFailure(ModuleStatus& first, ModuleStatus next)
{
    if (first == ModuleStatus::Ok)
        first = next;
}

/// The body of every Metal path: the interface names Metal, and this platform has none.
constexpr ModuleStatus metalNotSupported()
{
    return ModuleStatus::Unsupported;
}

/// The message of an object's latest failure, cut at 255 characters. Writing one never allocates.
class ErrorText {
public:
    /// Formats the message and passes `result` through: `return error.fail(status, "...", ...);`.
    template <class Result>
    [[gnu::format(printf, 3, 4)]] Result fail(Result result, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        write(format, args);
        va_end(args);
        return result;
    }

    /// The framework's two fixed forms. `line` identifies the check; it is a constant, not a place in a file.
    ModuleStatus invalidParameter(ModuleStatus status, int line)
    {
        return fail(status, "Invalid parameter on line %d", line);
    }
    ModuleStatus internalError(int line) { return fail(ModuleStatus::InvalidState, "Internal error on line %d", line); }

    void write(const char* format, va_list args);

    const char* c_str() const { return chars_.data(); }
    std::span<char> buffer() { return chars_; }

private:
    std::array<char, 256> chars_{};
};

} // namespace talvo_plexa
