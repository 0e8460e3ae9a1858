/*
 * Interleaves three colour planes into RGBA float pixels, on CPU threads or with an OpenCL kernel,
 * and scales 16-bit codes on the way. The output query and the configuration apply the same checks
 * and the same column count, so that the announced width is the one later written. Configuration
 * fixes the sample type, levels and columns, from which the kernel or the thread function is then
 * chosen. Each processed stripe is declared on the output with the lines of the input before the
 * conversion is dispatched.
 */
#include "resize/to_rgba_float.h"

#include "kernels/to_rgba_float.cl.h"
#include "opencl/kernel.h"
#include "pipeline/cpu_threads.h"
#include "pipeline/filter_module.h"
#include "pipeline/lanes.h"
#include "pipeline/prefetch.h"
#include "resize/levels.h"

namespace talvo_plexa {
namespace {

constexpr size_t kChannels = 4;

/// The packing only waits for memory, so it asks for its pixels this far ahead, on both sides.
constexpr size_t kPrefetchPixels = 256;

// Takes four pixels per step and the rest one by one: a count of 10 makes two vector steps and two
// single pixels. The caller provides room for count * 4 floats at dst.
template <class Sample>
void packPixels(const Sample* red, const Sample* green, const Sample* blue, float* dst, size_t count, Levels levels)
{
    size_t i = 0;
    for (; i + SseLanes::kWidth <= count; i += SseLanes::kWidth, dst += SseLanes::kWidth * kChannels) {
        // The distance is in bytes: 256 pixels are 4096 bytes of output, but only 512 bytes of
        // each 16-bit plane or 1024 of each float plane.
        prefetch(dst, kPrefetchPixels * kChannels * sizeof(float));
        for (const Sample* plane : {red, green, blue})
            prefetch(plane + i, kPrefetchPixels * sizeof(Sample));

        __m128 a = loadNormalised<SseLanes>(red + i, levels);
        __m128 b = loadNormalised<SseLanes>(green + i, levels);
        __m128 c = loadNormalised<SseLanes>(blue + i, levels);
        __m128 d = _mm_setzero_ps();
        // Before this, a, b and c hold four reds, greens and blues; after it, each register is one
        // pixel, a being red 0, green 0, blue 0 and the zero from d as alpha.
        _MM_TRANSPOSE4_PS(a, b, c, d);
        SseLanes::store(dst, a);
        SseLanes::store(dst + kChannels, b);
        SseLanes::store(dst + 2 * kChannels, c);
        SseLanes::store(dst + 3 * kChannels, d);
    }
    for (; i < count; ++i, dst += kChannels) {
        // One store is exactly one pixel, so the last one ends where the output run ends.
        SseLanes::store(dst, _mm_setr_ps(loadNormalised<ScalarLanes>(red + i, levels),
                                         loadNormalised<ScalarLanes>(green + i, levels),
                                         loadNormalised<ScalarLanes>(blue + i, levels), 0.0f));
    }
}

// The stripe in work, as the CPU threads see it. It is filled before they start, and they only
// read it.
struct ToRgbaFloatJob {
    PerPlane<const std::byte*> src{};
    float* dst = nullptr;
    size_t srcWidth = 0;
    size_t columns = 0;
};

class ToRgbaFloat final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam)
            return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
        TALVO_PLEXA_TRY(checkCommonParam(*common));

        const PlaneDesc& input = common->srcDesc.plane[0];
        uint32_t columns = 0;
        TALVO_PLEXA_TRY(countColumns(*static_cast<const ToRgbaFloatParam*>(moduleParam), input.width, columns));
        const auto desc = describeStripes(VideoFormat::RgbaF32, common->dstBufferType, columns, input.height,
                                          getStripeRows(common->srcDesc));
        if (!desc)
            return fail(ModuleStatus::InvalidParameter, "Invalid src width/height");
        *info = {.desc = *desc};
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        TALVO_PLEXA_TRY(checkPlanarStripe(src, dst, VideoFormat::RgbaF32, outputType_));
        // Rows map one to one, so the output takes over the position, the line count and the
        // end-of-frame mark.
        dst->setStripe(src->getDataLineOffset(0), src->getDataLines(0), src->isEndOfFrame());
        return dispatch(queue, *src, *dst);
    }

    ModuleStatus uninitialize() override
    {
        const ModuleStatus status = FilterModule::uninitialize();
        return isMetal(inputType()) ? fail(ModuleStatus::ClError, "Failed to unInit Mrtal processing") : status;
    }

private:
    ModuleStatus countColumns(const ToRgbaFloatParam& param, uint32_t srcWidth, uint32_t& columns)
    {
        // The whole row is left to the check of the width.
        const bool whole = param.firstColumn == 0 && param.columns == 0;
        // The sum is taken in 64 bits so that a large firstColumn cannot wrap round and pass.
        // Counting at least one column refuses a start at the very end: with a width of 1920,
        // firstColumn 1920 and columns 0 give 1921, which is too many.
        if (!whole && uint64_t{param.firstColumn} + std::max(param.columns, 1u) > srcWidth)
            return fail(ModuleStatus::InvalidParameter, "Columns from %u, %u of them, not in src width %u",
                        param.firstColumn, param.columns, srcWidth);
        // With a width of 1920 and firstColumn 100, a count of 0 becomes 1820.
        columns = param.columns == 0 ? srcWidth - param.firstColumn : param.columns;
        return ModuleStatus::Ok;
    }

    ModuleStatus checkCommonParam(const CommonParam& common)
    {
        constexpr ModuleStatus kInvalid = ModuleStatus::InvalidParameter;
        if (common.srcDesc.format != VideoFormat::RgbU16 && common.srcDesc.format != VideoFormat::RgbF32)
            return fail(kInvalid, "Src format not supported");

        // The input's buffer type leaves just one output type: an image for OpenCL, a texture for
        // Metal, host memory for host memory. An OpenCL resource is asked for only where one is
        // used.
        switch (common.srcDesc.bufferType) {
        case BufferType::ClBuffer:
            if (common.dstBufferType != BufferType::ClImage)
                return fail(kInvalid, "Only CL image output is supported");
            if (!common.clResource)
                return fail(kInvalid, "Invalid OpenCL resource");
            return ModuleStatus::Ok;
        case BufferType::MetalBuffer:
            if (common.dstBufferType != BufferType::MetalTexture)
                return fail(kInvalid, "buffer type cannot be changed");
            return ModuleStatus::Ok;
        case BufferType::Host:
            if (common.dstBufferType != BufferType::Host)
                return fail(kInvalid, "CPU buffer to CL is not supported");
            return ModuleStatus::Ok;
        default: return fail(kInvalid, "src buffer type is not supported");
        }
    }

    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override
    {
        param_ = *static_cast<const ToRgbaFloatParam*>(moduleParam);
        is16Bit_ = common.srcDesc.format == VideoFormat::RgbU16;
        outputType_ = common.dstBufferType;
        // With float input and both codes left at 0 the inverse is infinite, which does no harm
        // because neither the float kernel nor the float loader uses the levels.
        levels_ = Levels::between(param_.black, param_.white);
        TALVO_PLEXA_TRY(countColumns(param_, common.srcDesc.plane[0].width, columns_));
        return checkCommonParam(common);
    }

    cl_int initializeCl(const ClResource& resource) override
    {
        return kernel_.create(resource, kernels::to_rgba_float,
                              is16Bit_ ? "kernel_convRgbU16ToRgbaFloatCL" : "kernel_convRgbFloatToRgbaFloatCL");
    }

    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        const uint32_t rows = src.getDataLines(0);
        // The arguments must keep the order of the kernel's parameters. There is one work item per
        // output pixel, and the product is formed in size_t so that it does not wrap at 32 bits.
        const auto launch = [&](auto... levels) {
            return launchKernel(queue, kernel_.kernel(), size_t{columns_} * rows, {},          //
                                src.clMemory(0), src.clMemory(1), src.clMemory(2),             //
                                src.storageUnits(0), src.storageUnits(1), src.storageUnits(2), //
                                src.getPlaneWidth(0), param_.firstColumn, dst.clMemory(0), dst.storageRows(0), columns_,
                                rows, levels...);
        };
        // The 16-bit kernel takes two more arguments than the float one, so this choice must agree
        // with the name chosen in initializeCl.
        return is16Bit_ ? launch(levels_.black, levels_.inverseRange) : launch();
    }

    cl_int releaseCl() override { return kernel_.release(); }

    ModuleStatus initializeCpu() override
    {
        const uint32_t threads = param_.threads, chunk = param_.linesPerChunk;
        const uint32_t result = is16Bit_ ? pool_.create<convRgbU16ToRgbaFloatLines>(this, threads, chunk)
                                         : pool_.create<convRgbFloatToRgbaFloatLines>(this, threads, chunk);
        return startStatus(result == 0);
    }

    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        // Must be complete before the pool runs, since convertLines takes its pointers and widths
        // from here.
        job_ = {src.hostPlanes<const std::byte>(), dst.hostData<float>(0), src.getPlaneWidth(0), columns_};
        return pool_.run(src.getDataLines(0)) == 0;
    }

    bool releaseCpu() override { return pool_.terminate() == 0; }

    /// Rows have no padding, so where they are packed whole, several of them are one run of pixels.
    template <class Sample>
    void convertLines(uint32_t, uint32_t first, uint32_t count) const
    {
        // The count equals the width only when firstColumn is 0, as countColumns refuses anything
        // that runs past the row. Four whole rows of 1920 then become one run of 7680 pixels.
        const bool whole = job_.columns == job_.srcWidth;
        const size_t runs = whole ? 1 : count, run = whole ? count * job_.srcWidth : job_.columns;
        for (size_t i = 0; i < runs; ++i) {
            const size_t row = first + i;
            // Source rows advance by the full width, output rows by the packed columns. With a
            // width of 1920, firstColumn 20 and 100 columns, row 8 is read from sample 15380 and
            // written from float 3200.
            const size_t from = row * job_.srcWidth + param_.firstColumn;
            const auto plane = [&](uint32_t p) { return reinterpret_cast<const Sample*>(job_.src[p]) + from; };
            packPixels(plane(0), plane(1), plane(2), job_.dst + row * job_.columns * kChannels, run, levels_);
        }
    }
    // The pool takes the member function as a template argument, so these have to be constants.
    static constexpr auto convRgbU16ToRgbaFloatLines = &ToRgbaFloat::convertLines<uint16_t>;
    static constexpr auto convRgbFloatToRgbaFloatLines = &ToRgbaFloat::convertLines<float>;

    ToRgbaFloatParam param_;
    // The resolved count, whereas param_.columns may still be 0 for the rest of the row.
    uint32_t columns_ = 0;
    bool is16Bit_ = false;
    BufferType outputType_ = BufferType::Host;
    Levels levels_;
    ClKernelHolder kernel_;
    ToRgbaFloatJob job_;
    CpuThreads pool_;
};

} // namespace

ModulePtr createToRgbaFloat()
{
    return makeModule<ToRgbaFloat>();
}

} // namespace talvo_plexa
