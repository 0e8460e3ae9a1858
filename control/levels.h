#pragma once

#include <cstdint>

namespace talvo_plexa {

constexpr uint32_t kLargest10BitCode = 1023;

/// The integer codes that stand for 0.0 and 1.0.
struct Levels {
    uint16_t black = 0;
    uint16_t white = 0;
};

} // namespace talvo_plexa
