// The 4:2:2 module for host memory.
#include "finishing/yuv422_conv_base.h"
#include "finishing/yuv422_row.h"
#include "pipeline/cpu_threads.h"

namespace talvo_plexa {
namespace {

/// Converts the rows of a stripe, handing them out one by one.
class Yuv422WorkerPool {
public:
    static constexpr uint32_t kMaxThreads = 8;

    explicit Yuv422WorkerPool(const Yuv422RowContext& context) : context_(context) {}

    bool start(uint32_t threads)
    {
        // The request is clamped to 1..8, so 0 still gives one worker and 20 gives 8. The workers
        // are given this object's address, so the pool must stay where it was started.
        return threads_.create<&Yuv422WorkerPool::workerMain>(this, std::clamp(threads, 1u, kMaxThreads), 1) == 0;
    }

    bool run(const Yuv422Job& job)
    {
        // Stored before the workers run, since workerMain is handed only row numbers and reads the
        // planes from here.
        job_ = job;
        return threads_.run(job.rows) == 0;
    }

private:
    void workerMain(uint32_t, uint32_t first, uint32_t count)
    {
        for (uint32_t row = first; row < first + count; ++row)
            context_.convertRow(job_, row);
    }

    const Yuv422RowContext context_;
    Yuv422Job job_;
    CpuThreads threads_;
};

class CpuYuv422Conv final : public Yuv422ConvBase {
public:
    CpuYuv422Conv() : Yuv422ConvBase(BufferType::Host) {}

    ModuleStatus uninitialize() override
    {
        // The workers go first, before the base class winds up its own state.
        pool_.reset();
        return ModuleBase::uninitialize();
    }

private:
    /// The allowance that is reported for the workers' v210 scratch rows.
    void completeOutputInfo(const VideoBufferDesc& input, ModuleOutputInfo& info) const override
    {
        // For a width of 1920 this reports (1920 + 32) * 32 = 62464 bytes.
        constexpr uint64_t kSpareColumns = 32, kBytesPerColumn = 32;
        if (info.desc.format == VideoFormat::V210)
            info.hostBytes = (input.plane[0].width + kSpareColumns) * kBytesPerColumn;
    }

    ModuleStatus initializeBackEnd(const CommonParam& common, const Yuv422ConvParam& param) override
    {
        // Built in place, because its workers are given its address; a pool from an earlier
        // initialisation is destroyed first.
        pool_.emplace(Yuv422RowContext(common.srcDesc.plane[0].width, param.outputFormat, param.maxValue));
        if (pool_->start(param.threads))
            return ModuleStatus::Ok;
        // An empty pool_ makes a later convert fail, where a pool that did not start would be
        // asked to run.
        pool_.reset();
        return fail(ModuleStatus::InvalidState, "Failed to init CPU processing");
    }

    ModuleStatus convert(cl_command_queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        // The row count is the stripe's own, so the workers count from 0 wherever the stripe lies
        // in the frame.
        Yuv422Job job{.src = src.hostPlanes<const uint16_t>(), .rows = src.getDataLines(0)};
        for (uint32_t p = 0; p < getPlaneCount(dst.getFormat()); ++p)
            job.dst[p] = dst.hostData(p);
        if (!pool_ || !pool_->run(job))
            return fail(ModuleStatus::InvalidState, "Failed to process CPU");
        return ModuleStatus::Ok;
    }

    std::optional<Yuv422WorkerPool> pool_;
};

} // namespace

ModulePtr createCpuYuv422Conv()
{
    return makeModule<CpuYuv422Conv>();
}

} // namespace talvo_plexa
