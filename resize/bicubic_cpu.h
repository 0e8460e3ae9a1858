#pragma once

#include "pipeline/cpu_threads.h"
#include "resize/bicubic_row_filter.h"

#include <optional>

namespace talvo_plexa {

/// The bicubic stage on worker threads.
class BicubicCpu {
public:
    explicit BicubicCpu(const BicubicGeometry& geometry) : geometry_(geometry) {}

    /// Planar input is cropped, RGBA rescaled. False when a thread cannot be started.
    [[nodiscard]] bool create(VideoFormat inputFormat);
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
    };

    void bicubicLines(uint32_t threadIndex, uint32_t first, uint32_t count) const;

    template <class Sample>
    void cropLines(uint32_t threadIndex, uint32_t first, uint32_t count) const;
    static constexpr auto cropInt16Lines = &BicubicCpu::cropLines<uint16_t>;
    static constexpr auto cropFloatLines = &BicubicCpu::cropLines<float>;

    /// Clears a row of the stripe on both sides of the area, and returns where the area starts in it.
    template <class Sample>
    Sample* prepareRow(uint32_t plane, uint32_t row) const;

    const BicubicGeometry& geometry_;
    std::optional<BicubicRowFilter> rowFilter_; ///< None for a crop.
    BicubicJob job_;
    CpuThreads pool_;
};

} // namespace talvo_plexa
