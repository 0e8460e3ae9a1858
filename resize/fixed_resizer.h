#pragma once

#include "pipeline/module.h"
#include "resize/resize_pattern.h"

namespace talvo_plexa {

/// Where the lines of a source stripe are. Unlike the buffer that brought them, it stays as it is once the buffer has
/// been handed back.
struct SourceStripe {
    PerPlane<void*> address{}; ///< Host addresses or OpenCL memory objects.
    PerPlane<uint32_t> storageOffset{};
    int firstLine = 0, endLine = 0; ///< In the frame.

    bool empty() const { return firstLine == endLine; }
    const std::byte* hostData(uint32_t plane) const
    {
        return static_cast<const std::byte*>(address[plane]) + storageOffset[plane];
    }
};

/// Rows `first` .. `first + count - 1` of the picture between the bars.
struct RowRange {
    int first = 0, count = 0;
};

/// What the CPU and the device resizer share: the checks, and which rows of the frame each call writes.
///
/// A crop writes at once what a stripe has of the region. A resize runs one stripe behind its input: the first call
/// writes the top bar, each later one the rows that are due from the stripe before, and the last the bottom bar.
class FixedResizer : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) final;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) final;
    ModuleStatus setParam(const void* moduleParam) final;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) final;

protected:
    /// Passes the checks, but has no output raster and cannot be initialised.
    static constexpr uint32_t kReservedPattern = 35;

    /// How the output of a job travels.
    struct StripePlan {
        BufferType bufferType;
        uint64_t rows; ///< The most that one call writes.
        uint32_t heldInputBuffers;
    };

    virtual bool knowsPattern(uint32_t number) const = 0;
    /// Null also for the known patterns that have no output raster.
    virtual const ResizePattern* findPattern(uint32_t number) const = 0;
    virtual StripePlan planStripes(const CommonParam& common, const ResizeJob& job) const = 0;

    /// Acquires what the job needs.
    virtual ModuleStatus initializeBackEnd(const CommonParam& common, const ResizerParam& param) = 0;
    virtual void restartBackEnd() {}
    /// Some requests are refused only when their first stripe arrives.
    virtual ModuleStatus checkRunnable() = 0;

    /// Whether `row` is to be written by the time that `held` is given up. After the last stripe, `held` is empty.
    virtual bool isDue(int row, const SourceStripe& held) const = 0;

    // Each fills `dst`, whose stripe is declared and not empty.
    virtual ModuleStatus cropRows(cl_command_queue queue, const IVideoBuffer& src, int skipLines,
                                  IVideoBuffer& dst) = 0;
    virtual ModuleStatus clearRows(cl_command_queue queue, IVideoBuffer& dst) = 0;
    /// Called for every stripe that has been held, also when no rows are due.
    virtual ModuleStatus resizeRows(cl_command_queue queue, const SourceStripe& held, const SourceStripe& current,
                                    RowRange rows, IVideoBuffer& dst) = 0;

    ModuleStatus refuseInputFormat() { return fail(ModuleStatus::InvalidParameter, "proc pattern error\n"); }
    ModuleStatus refuseModuleParam(ModuleStatus status) { return fail(status, "init_by_module_param erros"); }

    uint32_t patternNumber_ = 0;
    std::optional<ResizeJob> job_; ///< None for a pattern without an output raster.

private:
    ModuleStatus checkParam(const ResizerParam& param, const VideoBufferDesc& input);
    ModuleStatus makeJob(const CommonParam* common, const void* moduleParam, std::optional<ResizeJob>& job);

    SourceStripe receive(const IVideoBuffer* src) const;
    ModuleStatus processCrop(cl_command_queue queue, const IVideoBuffer& src, const SourceStripe& current,
                             IVideoBuffer& dst);
    ModuleStatus processResize(cl_command_queue queue, const SourceStripe& current, IVideoBuffer& dst);
    ModuleStatus declareStripe(IVideoBuffer& dst, int rows);
    int frameRows() const { return job_->dstHeight + 2 * job_->barRows; }

    SourceStripe heldSource_; ///< Of the call before.
    int outLines_ = 0;        ///< Rows written in this frame, bars included.
};

} // namespace talvo_plexa
