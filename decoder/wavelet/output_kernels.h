// From reconstructed rows to delivered 16-bit samples.
#pragma once

#include <cstdint>

namespace talvo_plexa {

/// A white-balance gain about the black level. The result is rounded to even and clamped to 16 bits.
struct Gain {
    float factor = 1;
    float black = 0;

    bool isUnity() const { return factor == 1; }
};

template <class Sample>
struct OutputKernels {
    /// A RAW row, which is linear and centred on 0.
    void (*storeLine16)(uint16_t* dst, const Sample* row, int width, Gain gain);

    // A ZELT row becomes codes from -`limit` to `limit` - 1 first, and the output curve makes them linear.

    void (*storeCodes)(int16_t* codes, const Sample* row, int width, int limit);

    /// Red and blue are coded as half their difference from green.
    using DifferenceToCodes = void(int16_t* codes, const Sample* row, const int16_t* green, int width, int limit);
    DifferenceToCodes* addGreen;      ///< With one green to a sample.
    DifferenceToCodes* addGreenPairs; ///< With the mean of two.

    /// `curve` points at the entry of code 0. `dst` may be `codes`.
    void (*applyCurve)(uint16_t* dst, const int16_t* codes, int width, const uint16_t* curve, Gain gain);

    /// The best for this processor.
    static const OutputKernels& select();
};

} // namespace talvo_plexa
