/*
 * Fills in the hooks of the fixed-ratio base class, which drives the calls and tracks the frame,
 * with work done by CPU threads. One initialization sets up either a filter engine or a copy pool,
 * never both.
 */
#pragma once

#include "pipeline/cpu_threads.h"
#include "resize/cpu/resizer_pool.h"
#include "resize/fixed_resizer.h"

namespace talvo_plexa {

/// The fixed-ratio resizer in host memory.
class CpuResizer : public FixedResizer {
public:
    ModuleStatus uninitialize() override;

    /// Null for a crop.
    const CpuResizerPool* engine() const { return engine_ ? &*engine_ : nullptr; }

private:
    // One plane's copy. A crop may read narrower rows than the source has, so rowBytes and
    // srcStride can differ.
    struct CopyRowsJob {
        const std::byte* src;
        std::byte* dst;
        size_t rowBytes, srcStride;
    };

    bool knowsPattern(uint32_t number) const override;
    const ResizePattern* findPattern(uint32_t number) const override { return getCpuResizePattern(number); }
    StripePlan planStripes(const CommonParam& common, const ResizeJob& job) const override;
    ModuleStatus initializeBackEnd(const CommonParam& common, const ResizerParam& param) override;
    void restartBackEnd() override;
    ModuleStatus checkRunnable() override;
    bool isDue(int row, const SourceStripe& held) const override;
    ModuleStatus cropRows(cl_command_queue queue, const IVideoBuffer& src, int skipLines, IVideoBuffer& dst) override;
    ModuleStatus clearRows(cl_command_queue queue, IVideoBuffer& dst) override;
    ModuleStatus resizeRows(cl_command_queue queue, const SourceStripe& held, const SourceStripe& current,
                            RowRange rows, IVideoBuffer& dst) override;

    void copyRowsWorker(uint32_t threadIndex, uint32_t first, uint32_t count);

    // Filled only for a resize, and emptied again by uninitialize.
    std::optional<CpuResizerPool> engine_;
    // Written by cropRows before the rows are handed out, and only read by copyRowsWorker.
    CopyRowsJob copyJob_{};
    CpuThreads copyPool_;
};

} // namespace talvo_plexa
