// From reconstructed rows to delivered 16-bit samples.
#pragma once

#include "pipeline/cpu_features.h"

namespace talvo_plexa {

/// A white-balance gain about the black level. The result is rounded to even and clamped to 16 bits.
struct Gain {
    float factor = 1;
    float black = 0;

    [[gnu::always_inline]] bool isUnity() const { return factor == 1; }
};

/// A RAW row is linear and centred on 0.
struct RawOutputKernels {
    InstructionSet instructionSet;
    void (*storeLine16)(uint16_t* dst, const int32_t* row, int width, Gain gain);

    /// The best for this processor.
    static const RawOutputKernels& select();
};

constexpr uint32_t kStreamingAlignment = 16;

/// A strip's part of a ZELT row. It becomes codes from -`limit` to `limit` - 1, which the curve makes linear.
template <class Sample>
struct OutputRow {
    uint16_t* dst;
    const Sample* samples;
    int16_t* green; ///< Green's codes: green writes them, and red and blue read them.
    int width;
    int limit;
    const uint16_t* curve; ///< Points at the entry of code 0.
    Gain gain;
    bool streaming; ///< Write past the caches; `dst` is then a multiple of `kStreamingAlignment`.
};

template <class Sample>
struct ZeltOutputKernels {
    using Kernel = void(const OutputRow<Sample>& row);

    struct Forms {
        Kernel* plain;
        Kernel* withGain;
    };

    InstructionSet instructionSet;
    Forms green;
    // Red and blue are coded as half their difference from green:
    Forms againstGreenPairs; ///< from the mean of two in a mosaic,
    Forms againstGreen;      ///< and from one in a reduced picture.

    /// The best for this processor.
    static const ZeltOutputKernels& select();
};

template <>
const ZeltOutputKernels<int16_t>& ZeltOutputKernels<int16_t>::select();
template <>
const ZeltOutputKernels<int32_t>& ZeltOutputKernels<int32_t>::select();

/// Only for a processor that has their instruction set.
extern const RawOutputKernels kRawOutputSse41;
extern const ZeltOutputKernels<int16_t> kZeltOutput16Ssse3;
extern const ZeltOutputKernels<int32_t> kZeltOutput32Ssse3;

} // namespace talvo_plexa
