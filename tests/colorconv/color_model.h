// Colour conversion in plain double precision, one pixel at a time, sharing no code with the engines.
#pragma once

#include "colorconv/color_conv_param.h"
#include "tests/support/picture.h"

#include <gtest/gtest.h>

namespace talvo_plexa::test {

using Triple = std::array<double, 3>;

/// What a picture stores for a pixel, as R, G, B or Y, Cb, Cr: codes, or the values of a float format.
Triple getSamples(const Picture& picture, uint32_t x, uint32_t y);

/// The enabled stages, in their order.
Triple applyStages(Triple rgb, const ColorConvAdjustmentParam& param);

/// Whether `output` is `input` converted with `param`: flips, letterbox, alpha and all. A sample may be off by its
/// format's rounding, by `tolerance` times the output's range (times its value, where that is above white), and for
/// R10K and ARGB input by what rounding their levels to floats makes of it.
testing::AssertionResult matchesModel(const Picture& input, const Picture& output,
                                      const ColorConvAdjustmentParam& param, double tolerance = 5e-6);
testing::AssertionResult matchesModel(const Picture& input, const Picture& output,
                                      const ColorConvDevelopmentParam& param, double tolerance = 5e-6);

/// No stage, one thread, the Rec. 709 matrices, and on both sides video levels of the format's depth.
ColorConvAdjustmentParam plainParam(VideoFormat input, VideoFormat output);

/// Any bits for an integer format, padding and unused fields included; floats from below black to above white.
Picture noisePicture(VideoFormat format, uint32_t width, uint32_t height);

/// Owns the tables of a block in which every stage is enabled, and does something of its own.
class TestLook {
public:
    /// The curves have `curveSize` entries each, or by default sizes from the smallest to the largest.
    explicit TestLook(uint32_t curveSize = 0);

    /// The stages, with the rest as `plainParam` has it.
    ColorConvAdjustmentParam adjustment(VideoFormat input, VideoFormat output) const;
    /// The colour-optimisation pair and a matrix.
    ColorConvDevelopmentParam development(VideoFormat input, VideoFormat output) const;

private:
    const float* addCurve(uint32_t size, double base, double slope);
    Lut1dParam makeLutY(uint32_t size, double base, double slope, float inMin, float inMax);
    Lut1dParam makeLut1d(uint32_t size, float inMin, float inMax);
    Lut3dParam makeLut3d(uint32_t size, float inMin, float inMax);
    float* addTable(size_t floats);

    uint32_t curveSize_;
    std::vector<AlignedBuffer<float>> tables_;
    ColorConvAdjustmentParam stages_;
};

} // namespace talvo_plexa::test
