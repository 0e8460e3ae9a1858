#pragma once

#include <cstdint>
#include <span>

namespace talvo_qmtc3_dec {

/// The linear value of each of the 4096 codes of 12 bits. Computed at the first call.
std::span<const uint16_t> outputCurve();

} // namespace talvo_qmtc3_dec
