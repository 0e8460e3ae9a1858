#pragma once

#include <cstdint>

namespace talvo_plexa {

/// Whether a field of a public structure holds one of these enumerators.
template <class... Enumerators>
constexpr bool isOneOf(uint32_t value, Enumerators... candidates)
{
    return ((value == candidates) || ...);
}

} // namespace talvo_plexa
