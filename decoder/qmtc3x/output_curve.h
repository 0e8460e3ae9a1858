#pragma once

#include <cstdint>
#include <span>

namespace talvo_qmtc3x_dec {

/// The linear value of each of the 65536 codes of 16 bits. Computed at the first call.
std::span<const uint16_t> outputCurve();

} // namespace talvo_qmtc3x_dec
