#pragma once

#include "pipeline/aligned_buffer.h"
#include "pipeline/cpu_threads.h"
#include "resize/bicubic_geometry.h"

namespace talvo_plexa {

/// The bicubic stage on worker threads. The filter is separable: four source rows are blended into one, which is then
/// sampled with weights that were worked out once for every column.
class BicubicCpu {
public:
    explicit BicubicCpu(const BicubicGeometry& geometry) : geometry_(geometry) {}

    [[nodiscard]] bool create();
    bool terminate() { return pool_.terminate() == 0; }

    /// Rescales or crops into the stripe that `dst` declares. `srcLinesDone` is the frame row at which `src` starts.
    bool run(const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst);

    static void clear(IVideoBuffer& dst);

private:
    struct BicubicJob {
        PerPlane<const std::byte*> src{};
        PerPlane<std::byte*> dst{};
        uint32_t srcLinesDone = 0;
        uint32_t srcRows = 0;
        uint32_t dstLinesDone = 0;
        size_t sampleBytes = 0; ///< Of the destination.
    };

    bool prepareColumns();
    void bicubicLines(uint32_t threadIndex, uint32_t first, uint32_t count);
    void cropLines(uint32_t threadIndex, uint32_t first, uint32_t count) const;

    /// Blends the source rows around a destination row into `blended`, and repeats the frame's edge columns.
    void blendRows(uint32_t dstRow, float* blended) const;

    /// Clears a row of the stripe on both sides of the area, and returns where the area starts in it.
    std::byte* prepareRow(uint32_t plane, uint32_t row) const;

    const BicubicGeometry& geometry_;
    AlignedBuffer<float> columnWeights_; ///< Four for each column of the area.
    AlignedBuffer<uint32_t> firstTaps_;  ///< For each column, where in a blended row its taps start, in floats.
    AlignedBuffer<float> blendedRows_;   ///< One for each worker.
    size_t blendedRowSize_ = 0;
    uint32_t firstColumn_ = 0; ///< The source columns that any tap reads.
    uint32_t endColumn_ = 0;
    BicubicJob job_;
    CpuThreads pool_;
};

} // namespace talvo_plexa
