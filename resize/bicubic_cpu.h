#pragma once

#include "pipeline/cpu_features.h"
#include "pipeline/cpu_threads.h"
#include "resize/bicubic_row_filter.h"

#include <optional>

namespace talvo_plexa {

/// The bicubic stage on worker threads. A rescaling reads its rows where the source stripes lie: the current one,
/// and the last rows of those before, which the input manager holds back for it.
class BicubicCpu {
public:
    explicit BicubicCpu(const BicubicGeometry& geometry) : geometry_(geometry) {}

    /// Crops planes, or rescales RGBA or planes. False when a thread cannot be started.
    [[nodiscard]] bool create(VideoFormat inputFormat);
    bool terminate() { return pool_.terminate() == 0; }

    /// Rescales or crops into the stripe that `dst` declares, or shows a crop in it where it is a window.
    /// `srcLinesDone` is the frame row at which `src` starts.
    bool run(const IVideoBuffer& src, uint32_t srcLinesDone, IVideoBuffer& dst);

    /// Keeps the last rows that a rescaling may read once the next stripe after `src` has come. Called for every
    /// source stripe, whether or not it gave rows.
    void holdRows(const IVideoBuffer& src, uint32_t srcLinesDone);

    /// The source stripes that the input manager must keep for `holdRows`.
    static uint32_t heldStripes(uint32_t stripeRows);

    static void clear(IVideoBuffer& dst);

    /// What a rescaling of planes blends them with; SSE2 for RGBA and crops.
    InstructionSet instructionSet() const { return instructionSet_; }

private:
    using RowAddress = PerPlane<const std::byte*>;

    struct SourceStripe {
        RowAddress first{};
        uint32_t srcLinesDone = 0;
        uint32_t rows = 0;
    };

    struct BicubicJob {
        SourceStripe src;
        PerPlane<std::byte*> dst{};
        uint32_t dstLinesDone = 0;
    };

    static SourceStripe stripeOf(const IVideoBuffer& src, uint32_t srcLinesDone);

    /// The row `frameRow` of the frame, from `stripe` or from the rows held before it.
    RowAddress rowAt(const SourceStripe& stripe, uint32_t frameRow) const;

    template <InstructionSet Set, class Rows>
    void rescaleLines(uint32_t threadIndex, uint32_t first, uint32_t count) const;

    template <class Sample>
    [[nodiscard]] bool createPlanar();

    template <class Sample>
    void cropLines(uint32_t threadIndex, uint32_t first, uint32_t count) const;
    static constexpr auto cropInt16Lines = &BicubicCpu::cropLines<uint16_t>;
    static constexpr auto cropFloatLines = &BicubicCpu::cropLines<float>;

    /// Clears a row of the stripe on both sides of the area, and returns where the area starts in it.
    template <class Sample>
    Sample* prepareRow(uint32_t plane, uint32_t row) const;

    const BicubicGeometry& geometry_;
    std::optional<BicubicRowFilter> rowFilter_; ///< None for a crop.
    Levels levels_;
    InstructionSet instructionSet_ = InstructionSet::Sse2;
    PerPlane<size_t> rowBytes_{};
    /// The frame rows `srcLinesDone - kHeldRows` to `srcLinesDone - 1` of the current stripe, oldest first.
    std::array<RowAddress, BicubicGeometry::kHeldRows> heldRows_{};
    BicubicJob job_;
    CpuThreads pool_;
};

} // namespace talvo_plexa
