#pragma once

#include "talvo_plexa.h"

#include <cstdint>

namespace talvo_plexa {

/// The bit fields of a control's `process_mode`.
class ProcessMode {
public:
    constexpr ProcessMode(uint32_t value = 0) : value_(value) {}

    constexpr uint32_t value() const { return value_; }
    bool operator==(const ProcessMode&) const = default;

    /// True for the whole decoder-output code and for its short form.
    constexpr bool isDecoderOutput() const { return (value_ & 0xFFFF) == PROCESS_MODE_DECODER_OUTPUT_SHORT; }

    constexpr bool usesPresetMatrix() const { return matrixIs(PROCESS_MODE_PRESET_MATRIX); }
    constexpr bool usesInterpolatedMatrix() const
    {
        return matrixIs(PROCESS_MODE_OPTIMIZED_MATRIX) || matrixIs(PROCESS_MODE_MATRIX);
    }
    constexpr bool usesIdentityMatrix() const
    {
        return matrixIs(PROCESS_MODE_OPTIMIZED_NATIVE) || matrixIs(PROCESS_MODE_NATIVE);
    }
    constexpr bool usesColorOptimization() const
    {
        return matrixIs(PROCESS_MODE_OPTIMIZED_MATRIX) || matrixIs(PROCESS_MODE_OPTIMIZED_NATIVE);
    }

    /// 0 leaves the choice of the OpenCL debayer to the library.
    constexpr uint32_t debayerVariant() const { return (switches() >> 16) & 7; }
    constexpr bool deliversCodedSize() const { return switches() & PROCESS_MODE_CODED_SIZE; }
    constexpr bool disablesOverlap() const { return switches() & PROCESS_MODE_NO_OVERLAP; }
    constexpr bool disablesAos() const { return switches() & PROCESS_MODE_NO_PIXEL_KERNEL; }
    constexpr bool disablesBoxFilter() const { return switches() & PROCESS_MODE_NO_BOX_FILTER; }
    constexpr bool usesFixedResizer() const { return switches() & PROCESS_MODE_FIXED_RATIO_RESIZER; }
    constexpr uint32_t linesShift() const { return (switches() >> 24) & 31; }

private:
    /// The low byte of decoder output is none of the matrix choices, so it needs no test of its own.
    constexpr bool matrixIs(PROCESS_MODE choice) const { return (value_ & 0xFF) == choice; }
    /// The high bits of the whole decoder-output code are part of the code, not switches.
    constexpr uint32_t switches() const { return value_ == PROCESS_MODE_DECODER_OUTPUT ? 0 : value_; }

    uint32_t value_;
};

} // namespace talvo_plexa
