/*
 * Prepares a camera family's colour-optimisation tables for the colour stage. The curve becomes a
 * 1D table that maps a 16-bit code to its place on an even grid, and the cube becomes a 3D table;
 * both are normalised by the same levels. build() replaces the buffers and attachColorOptLut()
 * hands out pointers to them, so a block attached before build() must be attached again.
 */
#include "control/color_opt_lut.h"

namespace talvo_plexa {
namespace {

constexpr uint32_t kLut1dSize = 65536;
constexpr uint32_t kCubeEntries = kColorOptSize * kColorOptSize * kColorOptSize;
constexpr uint32_t kFloatsPerEntry = 4;

// Black maps to 0 and white to 1, without clamping: with levels 4096 and 61440, code 32768 gives
// 0.5 and code 0 a negative value. White must lie above black.
float normalizeCurveValue(float code, Levels levels)
{
    return (code - levels.black) * (1.0f / static_cast<float>(levels.white - levels.black));
}

} // namespace

const ColorOptTables* getColorOptTables(const BitstreamFormat& format)
{
    switch (format.getFamily()) {
    case CameraFamily::KA9: return &kKa9ColorOpt;
    case CameraFamily::KB7:
    case CameraFamily::GRELL: return &kKb7ColorOpt;
    case CameraFamily::KC3:
    case CameraFamily::KD2: return &kKc3ColorOpt;
    default: return nullptr;
    }
}

AlignedBuffer<float> createLut1d(const ColorOptCurve& curve, Levels levels)
{
    AlignedBuffer<float> lut;
    if (levels.white <= levels.black || !lut.allocate(kLut1dSize))
        return lut;

    const auto span = static_cast<float>(curve.back() - curve.front());
    lut[0] = normalizeCurveValue(curve.front(), levels);
    uint32_t segment = 0;
    for (uint32_t code = 1; code < kLut1dSize - 1; ++code) {
        // One step per code is enough because the curve must rise strictly. It must also start at
        // 0 or 1 and end at 65535, which keeps segment + 1 inside it.
        if (code >= curve[segment + 1])
            ++segment;
        const float fraction =
            static_cast<float>(code - curve[segment]) / static_cast<float>(curve[segment + 1] - curve[segment]);
        // A code halfway between curve[2] and curve[3] lands 2.5 even steps above the curve's
        // start.
        const float onEvenGrid = curve.front() + (static_cast<float>(segment) + fraction) * span / (kColorOptSize - 1);
        lut[code] = normalizeCurveValue(onEvenGrid, levels);
    }
    lut[kLut1dSize - 1] = normalizeCurveValue(curve.back(), levels);
    return lut;
}

AlignedBuffer<float> createLut3d(const ColorOptCube& cube, Levels levels)
{
    AlignedBuffer<float> lut;
    if (levels.white <= levels.black || !lut.allocate(kCubeEntries * kFloatsPerEntry))
        return lut;

    const auto range = static_cast<float>(levels.white - levels.black);
    for (uint32_t i = 0; i < kCubeEntries; ++i) {
        // Entry 5 takes cube[15] to cube[17] into lut[20] to lut[22], and lut[23] becomes 1.
        float* entry = &lut[i * kFloatsPerEntry];
        for (uint32_t channel = 0; channel < 3; ++channel)
            entry[channel] = (static_cast<float>(cube[3 * i + channel]) - static_cast<float>(levels.black)) / range;
        entry[3] = 1.0f;
    }
    return lut;
}

bool ColorOptLut::build()
{
    if (!tables_)
        return true;
    colorOptLut1d_ = createLut1d(tables_->curve, levels_);
    colorOptLut3d_ = createLut3d(tables_->cube, levels_);
    return !colorOptLut1d_.empty() && !colorOptLut3d_.empty();
}

uint64_t ColorOptLut::getRequiredMemory(ProcessMode mode) const
{
    return isUsedBy(mode) ? (kLut1dSize + kCubeEntries * kFloatsPerEntry) * sizeof(float) : 0;
}

void ColorOptLut::attachColorOptLut(ProcessMode mode, ColorConvParamBase& block) const
{
    // The code below dereferences tables_, so isUsedBy() must be false when there are none.
    if (!isUsedBy(mode))
        return;
    const float first = normalizeCurveValue(tables_->curve.front(), levels_);
    const float last = normalizeCurveValue(tables_->curve.back(), levels_);
    block.copt_lut1d = {true, colorOptLut1d_.data(), nullptr, nullptr, kLut1dSize, first, last};
    block.copt_lut3d = {true, colorOptLut3d_.data(), kColorOptSize, first, last};
}

} // namespace talvo_plexa
