#include "pipeline/status.h"

#include <cstdio>

namespace talvo_plexa {

void ErrorText::write(const char* format, va_list args)
{
    // Through a copy, because an argument may be the present text.
    decltype(chars_) message{};
    std::vsnprintf(message.data(), message.size(), format, args);
    chars_ = message;
}

} // namespace talvo_plexa
