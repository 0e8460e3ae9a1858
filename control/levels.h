#pragma once

#include <cstdint>

namespace talvo_plexa {

constexpr uint32_t kLargest10BitCode = 1023;

/// The integer codes that stand for 0.0 and 1.0, as the caller gave them. The stages take 16-bit codes; a level
/// beyond them is refused wherever a stage would read it, and reaches no stage narrowed.
struct Levels {
    uint32_t black = 0;
    uint32_t white = 0;
};

} // namespace talvo_plexa
