// The arithmetic of the bicubic on the host.
#pragma once

#include "pipeline/cpu_features.h"
#include "resize/bicubic_geometry.h"
#include "resize/levels.h"

#include <vector>

namespace talvo_plexa {

/// An RGBA pixel is one SSE vector.
constexpr int32_t kRgbaChannels = 4;

/// The four source rows under a cubic's taps, top to bottom, of packed RGBA floats. Beyond the frame they repeat its
/// edge, so they need not lie evenly apart.
using CubicRows = std::array<const float*, kCubicTaps>;

/// The same rows as three planes, whose samples `levels` takes to floats as the packing into RGBA would.
template <class Sample>
struct PlanarCubicRows {
    std::array<PerPlane<const Sample*>, kCubicTaps> rows{};
    Levels levels;
};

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
    struct Tile {
        uint32_t firstColumn, endColumn; ///< Of the rectangle.
        int32_t firstSource, endSource;  ///< The columns under their taps, which may lie beyond the frame.
    };

    explicit BicubicRowFilter(const BicubicGeometry& geometry);

    /// `rows` are rows of the frame, `CubicRows` or `PlanarCubicRows`, which get `weights`; `dst` is the rectangle's
    /// left edge. Either kind of row gives the same bits, on either instruction set: `Sse2`, or for planes `Avx` on a
    /// processor that has it.
    template <InstructionSet Set, class Rows>
    void run(const Rows& rows, const std::array<float, kCubicTaps>& weights, const PerPlane<float*>& dst) const;

private:
    int32_t srcWidth_;
    std::vector<Tile> tiles_;
    std::vector<uint32_t> firstTaps_; ///< Where each column's taps start in its tile's blended pixels, in floats.
    std::vector<std::array<float, kCubicTaps>> columnWeights_;
};

} // namespace talvo_plexa
