#pragma once

#include <concepts>
#include <type_traits>

namespace talvo_plexa {

/// `value` / `divisor` rounded up, for a non-negative value; cannot overflow.
template <std::integral T>
[[gnu::always_inline]] constexpr T ceilDiv(T value, std::type_identity_t<T> divisor)
{
    return value / divisor + (value % divisor != 0);
}

template <std::integral T>
[[gnu::always_inline]] constexpr T roundUp(T value, std::type_identity_t<T> multiple)
{
    return ceilDiv(value, multiple) * multiple;
}

} // namespace talvo_plexa
