// The arithmetic of the bicubic on the host.
#pragma once

#include "resize/bicubic_geometry.h"

#include <vector>

namespace talvo_plexa {

/// An RGBA pixel is one SSE vector.
constexpr int32_t kRgbaChannels = 4;

/// The four source rows under a cubic's taps, top to bottom. Beyond the frame they repeat its edge, so they need not
/// lie evenly apart.
using CubicRows = std::array<const float*, kCubicTaps>;

struct CubicTaps {
    int32_t centre = 0; ///< The sample that the position falls in, which may lie up to two beyond the frame.
    std::array<float, kCubicTaps> weights{};
};

/// The Keys cubic with coefficient `a`, at a position on an axis of `size` samples.
CubicTaps getKeysTaps(float position, uint32_t size, float a);

/// Makes rows of the destination rectangle. The filter is separable: four source rows are blended into one, which is
/// sampled with weights that were worked out once for every column. The two steps alternate in short tiles, so that
/// the source is fetched from memory while the sampling goes on.
class BicubicRowFilter {
public:
    explicit BicubicRowFilter(const BicubicGeometry& geometry);

    /// `rows` are RGBA rows of the frame, which get `weights`; `dst` is the rectangle's left edge.
    void run(const CubicRows& rows, const std::array<float, kCubicTaps>& weights, const PerPlane<float*>& dst) const;

private:
    struct Tile {
        uint32_t firstColumn, endColumn; ///< Of the rectangle.
        int32_t firstSource, endSource;  ///< The columns under their taps, which may lie beyond the frame.
    };

    void blendRows(const Tile& tile, const CubicRows& rows, const float* weights, float* blended) const;
    void sampleColumns(const Tile& tile, const float* blended, const PerPlane<float*>& dst) const;

    int32_t srcWidth_;
    std::vector<Tile> tiles_;
    std::vector<uint32_t> firstTaps_; ///< Where each column's taps start in its tile's blended pixels, in floats.
    std::vector<std::array<float, kCubicTaps>> columnWeights_;
};

} // namespace talvo_plexa
