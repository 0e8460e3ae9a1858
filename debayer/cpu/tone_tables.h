#pragma once

#include "debayer/debayer_param.h"
#include "pipeline/aligned_buffer.h"

namespace talvo_plexa {

/// Into and out of the tone curve, on which the high-quality cores interpolate. Read-only once built.
class ToneTables {
public:
    /// `curve` is not `ToneCurve::Linear`. False when memory is short.
    [[nodiscard]] bool buildToneLuts(ToneCurve curve, uint32_t black, uint32_t white);

    /// The curve's value for a raw code, black level included.
    float toneForward(uint16_t code) const { return forwardTable_[code]; }

    /// Replaces curve values by linear ones, normalised to (x - black) / (white - black).
    void toneInverse(float* values, int count) const;

private:
    AlignedBuffer<float> forwardTable_;
    AlignedBuffer<float> inverseTable_;
    float toneScale_ = 1.0f; ///< Entries of the inverse table per unit of the curve.
};

} // namespace talvo_plexa
