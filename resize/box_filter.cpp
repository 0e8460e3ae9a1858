#include "resize/box_filter.h"

#include "kernels/box_filter.cl.h"
#include "opencl/kernel.h"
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

/// One row of means from `scaleY` rows. Every block is summed in reading order, as on the device.
void averageBlocks(const float* src, float* dst, uint32_t srcWidth, uint32_t scaleX, uint32_t scaleY)
{
    const float reciprocal = 1.0f / (static_cast<float>(scaleX) * static_cast<float>(scaleY));
    const uint32_t width = srcWidth / scaleX;
    uint32_t x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        __m128 sums = _mm_setzero_ps();
        for (size_t y = 0; y < scaleY; ++y)
            sums = addBlockRows(sums, src + y * srcWidth + x * scaleX, scaleX);
        SseLanes::store(dst + x, sums * SseLanes::splat(reciprocal));
    }
    for (; x < width; ++x) {
        float sum = 0;
        for (size_t y = 0; y < scaleY; ++y) {
            for (uint32_t i = 0; i < scaleX; ++i)
                sum += src[y * srcWidth + x * scaleX + i];
        }
        dst[x] = sum * reciprocal;
    }
}

struct BoxFilterJob {
    PerPlane<const float*> src{};
    PerPlane<float*> dst{};
};

class BoxFilter final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam)
            return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
        const auto& param = *static_cast<const BoxFilterParam*>(moduleParam);
        TALVO_PLEXA_TRY(checkParam(*common, param));

        *info = {.desc = common->srcDesc};
        for (PlaneDesc& plane : info->desc.plane)
            plane = {plane.size / param.scaleX / param.scaleY, plane.width / param.scaleX, plane.height / param.scaleY};
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        TALVO_PLEXA_TRY(checkPlanarStripe(src, dst, VideoFormat::RgbF32, inputType()));
        dst->setStripe(src->getDataLineOffset(0) / param_.scaleY, src->getDataLines(0) / param_.scaleY,
                       src->isEndOfFrame());
        return dispatch(queue, *src, *dst);
    }

private:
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

        // A block that lay across two stripes would be lost, so the stripes must divide as the frame does.
        for (const uint32_t rows : {param.srcHeight, std::min(getStripeRows(input), param.srcHeight)}) {
            if (param.scaleX == 0 || param.scaleY == 0 || param.srcWidth % param.scaleX != 0 ||
                rows % param.scaleY != 0)
                return fail(ModuleStatus::InvalidParameter,
                            "scale down %d,%d have to be multiple of width %d height %d", param.scaleX, param.scaleY,
                            param.srcWidth, rows);
        }
        return ModuleStatus::Ok;
    }

    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override
    {
        param_ = *static_cast<const BoxFilterParam*>(moduleParam);
        return checkParam(common, param_);
    }

    cl_int initializeCl(const ClResource& resource) override
    {
        return kernel_.create(resource, kernels::box_filter, "kernel_boxFilterCL");
    }

    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        const uint32_t width = dst.getPlaneWidth(0);
        const uint32_t rows = dst.getDataLines(0);
        return launchKernel(queue, kernel_.kernel(), size_t{width} * rows, {},             //
                            src.clMemory(0), src.clMemory(1), src.clMemory(2),             //
                            src.storageUnits(0), src.storageUnits(1), src.storageUnits(2), //
                            dst.clMemory(0), dst.clMemory(1), dst.clMemory(2),             //
                            dst.storageUnits(0), dst.storageUnits(1), dst.storageUnits(2), //
                            width, rows, param_.scaleX, param_.scaleY);
    }

    cl_int releaseCl() override { return kernel_.release(); }

    ModuleStatus initializeCpu() override
    {
        return startStatus(pool_.create<&BoxFilter::boxFilterLines>(this, param_.threads, param_.linesPerChunk) == 0);
    }

    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        job_ = {src.hostPlanes<const float>(), dst.hostPlanes<float>()};
        return pool_.run(dst.getDataLines(0)) == 0;
    }

    bool releaseCpu() override { return pool_.terminate() == 0; }

    void boxFilterLines(uint32_t, uint32_t first, uint32_t count) const
    {
        const uint32_t dstWidth = param_.srcWidth / param_.scaleX;
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            for (size_t y = first; y < first + count; ++y)
                averageBlocks(job_.src[p] + y * param_.scaleY * param_.srcWidth, job_.dst[p] + y * dstWidth,
                              param_.srcWidth, param_.scaleX, param_.scaleY);
        }
    }

    BoxFilterParam param_;
    ClKernelHolder kernel_;
    BoxFilterJob job_;
    CpuThreads pool_;
};

} // namespace

ModulePtr createBoxFilter()
{
    return makeModule<BoxFilter>();
}

} // namespace talvo_plexa
