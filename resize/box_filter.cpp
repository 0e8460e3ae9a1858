#include "resize/box_filter.h"

#include "kernels/box_filter.cl.h"
#include "opencl/kernel.h"
#include "pipeline/aligned_buffer.h"
#include "pipeline/arithmetic.h"
#include "pipeline/cpu_threads.h"
#include "pipeline/filter_module.h"
#include "pipeline/lanes.h"

namespace talvo_plexa {
namespace {

constexpr uint32_t kLanes = SseLanes::kWidth;

/// Adds one row of four neighbouring blocks to their sums, each from left to right.
TALVO_PLEXA_INLINE __m128 addBlockRows(__m128 sums, const float* src, uint32_t scaleX)
{
    if (scaleX == 2) {
        const __m128 a = SseLanes::load(src), b = SseLanes::load(src + kLanes);
        return sums + SseLanes::evens(a, b) + SseLanes::odds(a, b);
    }
    uint32_t x = 0;
    for (; x + kLanes <= scaleX; x += kLanes) {
        __m128 a = SseLanes::load(src + x), b = SseLanes::load(src + x + scaleX);
        __m128 c = SseLanes::load(src + x + 2 * scaleX), d = SseLanes::load(src + x + 3 * scaleX);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        sums = sums + a + b + c + d;
    }
    for (; x < scaleX; ++x)
        sums += _mm_setr_ps(src[x], src[x + scaleX], src[x + 2 * scaleX], src[x + 3 * scaleX]);
    return sums;
}

/// Adds `rows` rows of a row of blocks to the blocks' sums, which start from `carried` (or from zero), and stores the
/// sums times `scale`. Every block is summed in reading order, as on the device, however its rows were split.
void sumBlocks(const float* src, uint32_t rows, const float* carried, float* dst, float scale, uint32_t srcWidth,
               uint32_t scaleX)
{
    const uint32_t width = srcWidth / scaleX;
    uint32_t x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        __m128 sums = carried ? SseLanes::load(carried + x) : _mm_setzero_ps();
        for (size_t y = 0; y < rows; ++y)
            sums = addBlockRows(sums, src + y * srcWidth + x * scaleX, scaleX);
        SseLanes::store(dst + x, sums * SseLanes::splat(scale));
    }
    for (; x < width; ++x) {
        float sum = carried ? carried[x] : 0;
        for (size_t y = 0; y < rows; ++y) {
            for (uint32_t i = 0; i < scaleX; ++i)
                sum += src[y * srcWidth + x * scaleX + i];
        }
        dst[x] = sum * scale;
    }
}

/// What one source stripe does to the rows of blocks. A block may lie across stripes, which then sum it in turn:
/// a stripe that ends inside a block leaves its sums for the next.
struct StripeBlocks {
    uint32_t lines = 0;       ///< Of the stripe.
    uint32_t firstRow = 0;    ///< The output row of the first block that the stripe adds to.
    uint32_t completed = 0;   ///< Rows of blocks that the stripe completes, from `firstRow` on.
    uint32_t carriedRows = 0; ///< Rows of the first block that earlier stripes summed.
    bool leavesSums = false;  ///< Whether the stripe ends inside a block.

    StripeBlocks() = default;
    StripeBlocks(uint32_t firstLine, uint32_t stripeLines, uint32_t scaleY)
        : lines(stripeLines), firstRow(firstLine / scaleY), completed((firstLine + lines) / scaleY - firstRow),
          carriedRows(firstLine % scaleY), leavesSums((firstLine + lines) % scaleY != 0)
    {
    }

    /// One for each completed row of blocks, and one for the sums left.
    uint32_t items() const { return completed + (leavesSums ? 1 : 0); }
};

/// Sums of one row of blocks for each plane, one after another.
using CarriedSums = std::array<AlignedBuffer<float>, 2>;

struct BoxFilterJob {
    PerPlane<const float*> src{};
    PerPlane<float*> dst{};
    const float* carryIn = nullptr;
    float* carryOut = nullptr;
};

class BoxFilter final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam)
            return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
        const auto& param = *static_cast<const BoxFilterParam*>(moduleParam);
        TALVO_PLEXA_TRY(checkParam(*common, param));

        *info = {.desc = *describeOutput(common->srcDesc, param)};
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        TALVO_PLEXA_TRY(checkPlanarStripe(src, dst, VideoFormat::RgbF32, inputType()));
        blocks_ = StripeBlocks(src->getDataLineOffset(0), src->getDataLines(0), param_.scaleY);
        dst->setStripe(blocks_.firstRow, blocks_.completed, src->isEndOfFrame());
        if (blocks_.completed != 0)
            TALVO_PLEXA_TRY(dispatch(queue, *src, *dst));
        else
            TALVO_PLEXA_TRY(sumOnly(queue, *src, *dst));
        if (blocks_.leavesSums)
            carryIndex_ ^= 1;
        return ModuleStatus::Ok;
    }

private:
    /// A stripe holds the blocks that it completes, at most one more than whole blocks fit into it.
    static std::optional<VideoBufferDesc> describeOutput(const VideoBufferDesc& input, const BoxFilterParam& param)
    {
        return describeStripes(VideoFormat::RgbF32, input.bufferType, param.srcWidth / param.scaleX,
                               param.srcHeight / param.scaleY, ceilDiv(getStripeRows(input), param.scaleY));
    }

    /// For a stripe that lies inside one block: it only adds to the sums, which the next stripe takes on.
    ModuleStatus sumOnly(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
    {
        if (isOpenCL(inputType()))
            return processCl(queue, src, dst) == CL_SUCCESS ? ModuleStatus::Ok
                                                            : fail(ModuleStatus::ClError, "Failed to process CL");
        return processCpu(src, dst) ? ModuleStatus::Ok : fail(ModuleStatus::InvalidState, "Failed to process CPU");
    }

    ModuleStatus checkParam(const CommonParam& common, const BoxFilterParam& param)
    {
        const VideoBufferDesc& input = common.srcDesc;
        if (input.format != VideoFormat::RgbF32)
            return fail(ModuleStatus::InvalidParameter, "Src format not supported");
        for (const PlaneDesc& plane : input.plane) {
            if (plane.width != param.srcWidth || plane.height != param.srcHeight)
                return fail(ModuleStatus::InvalidState, "Mismatch of src width/height");
        }
        if (input.bufferType == BufferType::ClBuffer && !common.clResource)
            return fail(ModuleStatus::InvalidParameter, "Invalid OpenCL resource");
        if (input.bufferType == BufferType::MetalBuffer && !common.metalResource)
            return fail(ModuleStatus::InvalidParameter, "Invalid Metal resource");

        if (param.scaleX == 0 || param.scaleY == 0 || param.srcWidth % param.scaleX != 0 ||
            param.srcHeight % param.scaleY != 0)
            return fail(ModuleStatus::InvalidParameter, "scale down %d,%d have to be multiple of width %d height %d",
                        param.scaleX, param.scaleY, param.srcWidth, param.srcHeight);
        if (!describeOutput(input, param))
            return fail(ModuleStatus::InvalidParameter, "Invalid dst width/height");
        return ModuleStatus::Ok;
    }

    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override
    {
        param_ = *static_cast<const BoxFilterParam*>(moduleParam);
        return checkParam(common, param_);
    }

    uint32_t dstWidth() const { return param_.srcWidth / param_.scaleX; }
    size_t carriedFloats() const { return size_t{kMaxPlanes} * dstWidth(); }

    cl_int initializeCl(const ClResource& resource) override
    {
        cl_int error = kernel_.create(resource, kernels::box_filter, "kernel_boxFilterCL");
        for (ClMemory& sums : clCarries_) {
            if (error == CL_SUCCESS)
                error = createClBuffer(sums, resource.context, CL_MEM_READ_WRITE, carriedFloats() * sizeof(float));
        }
        return error;
    }

    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        const uint32_t width = dstWidth();
        return launchKernel(queue, kernel_.kernel(), size_t{width} * blocks_.items(), {},  //
                            src.clMemory(0), src.clMemory(1), src.clMemory(2),             //
                            src.storageUnits(0), src.storageUnits(1), src.storageUnits(2), //
                            dst.clMemory(0), dst.clMemory(1), dst.clMemory(2),             //
                            dst.storageUnits(0), dst.storageUnits(1), dst.storageUnits(2), //
                            width, blocks_.completed, param_.scaleX, param_.scaleY,        //
                            clCarries_[carryIndex_], clCarries_[carryIndex_ ^ 1], blocks_.carriedRows, blocks_.lines);
    }

    cl_int releaseCl() override
    {
        cl_int errors = kernel_.release();
        for (ClMemory& sums : clCarries_)
            errors |= sums.release();
        return errors;
    }

    ModuleStatus initializeCpu() override
    {
        for (AlignedBuffer<float>& sums : carries_) {
            if (!sums.allocate(carriedFloats()))
                return ModuleStatus::OutOfMemory;
        }
        return startStatus(pool_.create<&BoxFilter::boxFilterLines>(this, param_.threads, param_.linesPerChunk) == 0);
    }

    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        job_ = {src.hostPlanes<const float>(), dst.hostPlanes<float>(), carries_[carryIndex_].data(),
                carries_[carryIndex_ ^ 1].data()};
        return pool_.run(blocks_.items()) == 0;
    }

    bool releaseCpu() override { return pool_.terminate() == 0; }

    /// `first` and `count` are rows of blocks, from the stripe's first on.
    void boxFilterLines(uint32_t, uint32_t first, uint32_t count) const
    {
        const uint32_t scaleY = param_.scaleY;
        const float reciprocal = 1.0f / (static_cast<float>(param_.scaleX) * static_cast<float>(scaleY));
        const size_t width = dstWidth();
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            for (uint32_t item = first; item < first + count; ++item) {
                const int64_t top = int64_t{item} * scaleY - blocks_.carriedRows;
                const auto begin = static_cast<uint32_t>(std::max<int64_t>(top, 0));
                const auto end = static_cast<uint32_t>(std::min<int64_t>(top + scaleY, blocks_.lines));
                const float* carried = item == 0 && blocks_.carriedRows != 0 ? job_.carryIn + p * width : nullptr;
                const bool completes = item < blocks_.completed;
                float* dst = completes ? job_.dst[p] + item * width : job_.carryOut + p * width;
                sumBlocks(job_.src[p] + size_t{begin} * param_.srcWidth, end - begin, carried, dst,
                          completes ? reciprocal : 1.0f, param_.srcWidth, param_.scaleX);
            }
        }
    }

    BoxFilterParam param_;
    StripeBlocks blocks_;     ///< Of the stripe in hand.
    uint32_t carryIndex_ = 0; ///< Which of the two sums the stripe in hand takes on; it leaves its own in the other.
    ClKernelHolder kernel_;
    std::array<ClMemory, 2> clCarries_;
    CarriedSums carries_;
    BoxFilterJob job_;
    CpuThreads pool_;
};

} // namespace

ModulePtr createBoxFilter()
{
    return makeModule<BoxFilter>();
}

} // namespace talvo_plexa
