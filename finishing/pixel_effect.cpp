/*
 * Overwrites or darkens parts of planar float RGB stripes: a marker line, black pillars beside the
 * picture and blanking outside the marker area. The module checks and stores a parameter block,
 * and for each stripe derives from it the areas, switches and levels that decide a pixel's paint.
 * Host workers use them to split rows into runs, while the OpenCL path passes them to a kernel.
 * The areas are in frame coordinates, so both paths need the stripe's row offset. Geometry and
 * thread count are fixed between frames, but the two levels can change.
 */
#include "finishing/pixel_effect.h"

#include "kernels/pixel_effect.cl.h"
#include "opencl/kernel.h"
#include "pipeline/cpu_threads.h"
#include "pipeline/filter_module.h"

#include <span>

namespace talvo_plexa {
namespace {

/// Inclusive, and wide enough for any area grown by any thickness.
struct Bounds {
    int64_t left = 0, top = 0, right = 0, bottom = 0;

    static Bounds of(const IntRect& rect)
    {
        // The far edges are inclusive: x = 100 and width = 50 give 100..149, and a width of 0 puts
        // the right edge before the left one, which contains nothing. Widening comes before the
        // sum, so large rectangles do not overflow 32 bits.
        return {rect.x, rect.y, int64_t{rect.x} + rect.width - 1, int64_t{rect.y} + rect.height - 1};
    }

    Bounds grown(int64_t margin) const { return {left - margin, top - margin, right + margin, bottom + margin}; }
    bool containsRow(int64_t y) const { return y >= top && y <= bottom; }
    bool contains(int64_t x, int64_t y) const { return x >= left && x <= right && containsRow(y); }

    cl_int4 toCl() const
    {
        const auto narrow = [](int64_t edge) { return saturateToInt(static_cast<double>(edge)); };
        return {{narrow(left), narrow(top), narrow(right), narrow(bottom)}};
    }
};

enum class Paint { Picture, MarkerLine, PillarBlack, Blanking };

/// What a parameter block means for the pixels of a frame.
struct Effects {
    // Pillars are needed as soon as the area does not start at column 0 or does not span the
    // frame. A blanking level of 0.3 leaves a factor of 0.7, and levels from 1 up leave 0.
    Effects(const PixelEffectParam& param, uint32_t frameWidth)
        : effectiveArea(Bounds::of(param.effectiveArea)), markerArea(Bounds::of(param.markerArea)),
          markerOutline(markerArea.grown(param.markerThickness)),
          enablePillarBlack(param.effectiveArea.x != 0 || param.effectiveArea.width != int64_t{frameWidth}),
          enableMarkerLine(param.markerEnabled && param.markerThickness != 0 && param.markerIntensity != 0.0f),
          enableBlanking(param.markerEnabled && param.blankingLevel != 0.0f), markerIntensity(param.markerIntensity),
          blankingCoef(1.0f - std::min(1.0f, param.blankingLevel))
    {
    }

    // The order of the tests is the priority: the line covers everything else, and a pillar wins
    // over blanking.
    Paint paintAt(int64_t x, int64_t y) const
    {
        const bool outsideMarker = !markerArea.contains(x, y);
        // With a marker at columns 100..199 and a thickness of 2 the outline is 98..201, so beside
        // the marker the line takes columns 98, 99, 200 and 201. It is drawn even outside the
        // effective area.
        if (enableMarkerLine && outsideMarker && markerOutline.contains(x, y))
            return Paint::MarkerLine;
        // Rows above and below the effective area pass through, neither blackened nor blanked.
        if (!effectiveArea.containsRow(y))
            return Paint::Picture;
        // The row is known to lie inside by now, so a miss means a column beside the area.
        if (enablePillarBlack && !effectiveArea.contains(x, y))
            return Paint::PillarBlack;
        return enableBlanking && outsideMarker ? Paint::Blanking : Paint::Picture;
    }

    /// The column, after `x`, up to which a row is sure to keep its paint.
    uint32_t endOfRun(uint32_t x, uint32_t frameWidth) const
    {
        // Finds the nearest edge right of `x`, or the frame's end. In a frame of 1920 columns with
        // the picture at 240..1679, the marker at 300..1619 and a thickness of 2, the runs end at
        // 240, 298, 300, 1620, 1622, 1680 and 1920. Rows are not considered, so neighbouring runs
        // can share a paint. For an `x` inside the frame the result is greater than `x`, which the
        // loop in paintRows needs to advance.
        int64_t end = frameWidth;
        for (const Bounds& area : {effectiveArea, markerArea, markerOutline}) {
            for (const int64_t edge : {area.left, area.right + 1})
                end = edge > x ? std::min(end, edge) : end;
        }
        return static_cast<uint32_t>(end);
    }

    // Blanking caps values at 1 before it scales them, so with a factor of 0.7 a highlight of 4.0
    // becomes 0.7, not 2.8.
    void apply(Paint paint, std::span<const float> src, float* dst) const
    {
        switch (paint) {
        case Paint::Picture: std::ranges::copy(src, dst); break;
        case Paint::MarkerLine: std::fill_n(dst, src.size(), markerIntensity); break;
        case Paint::PillarBlack: std::fill_n(dst, src.size(), 0.0f); break;
        case Paint::Blanking:
            // In this order the minimum takes 1 for a NaN.
            std::ranges::transform(src, dst, [coef = blankingCoef](float v) { return std::min(1.0f, v) * coef; });
        }
    }

    // markerOutline is computed from markerArea, so it must stay declared after it: members are
    // initialised in this order.
    Bounds effectiveArea, markerArea, markerOutline;
    bool enablePillarBlack, enableMarkerLine, enableBlanking;
    float markerIntensity, blankingCoef;
};

/// One stripe in host memory.
struct PixelEffectJob {
    PerPlane<const float*> src{};
    PerPlane<float*> dst{};
    uint32_t frameWidth = 0;
    uint32_t frameOffsetLines = 0;
};

// The thread count must match because a running pool was started with it. Equal blocks pass as
// well.
bool differsInLevelsOnly(const PixelEffectParam& a, const PixelEffectParam& b)
{
    return a.effectiveArea == b.effectiveArea && a.markerEnabled == b.markerEnabled && a.markerArea == b.markerArea &&
           a.markerThickness == b.markerThickness && a.threads == b.threads;
}

class PixelEffect final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam || !info)
            return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
        // Checked against the caller's description, since common_ is not set until configure.
        TALVO_PLEXA_TRY(checkParam(*common, asParam(moduleParam)));
        *info = {.desc = common->srcDesc};
        return ModuleStatus::Ok;
    }

    ModuleStatus setParam(const void* moduleParam) override
    {
        // A null block, or a call in a state other than idle, is left to the base class.
        if (!moduleParam || state_ != ModuleState::Idle)
            return FilterModule::setParam(moduleParam);
        const PixelEffectParam& param = asParam(moduleParam);
        TALVO_PLEXA_TRY(checkParam(common_, param));
        // When this or the check above fails, param_ keeps its old values.
        if (!differsInLevelsOnly(param, param_))
            return fail(ModuleStatus::InvalidState, "Some parameters cannot be updated");
        param_ = param;
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        TALVO_PLEXA_TRY(checkPlanarStripe(src, dst, VideoFormat::RgbF32, inputType()));
        // The output stands for the same rows of the frame as the input, and carries its
        // end-of-frame mark on.
        dst->setStripe(src->getDataLineOffset(0), src->getDataLines(0), src->isEndOfFrame());
        return dispatch(queue, *src, *dst);
    }

private:
    static const PixelEffectParam& asParam(const void* block) { return *static_cast<const PixelEffectParam*>(block); }

    ModuleStatus checkParam(const CommonParam& common, const PixelEffectParam& param)
    {
        constexpr ModuleStatus kInvalid = ModuleStatus::InvalidParameter;
        const BufferType type = common.srcDesc.bufferType;
        if (common.srcDesc.format != VideoFormat::RgbF32)
            return fail(kInvalid, "Src format not supported");
        if (type == BufferType::ClBuffer && common.dstBufferType == type && !common.clResource)
            return fail(kInvalid, "Invalid OpenCL resource");
        if (type != BufferType::Host && type != BufferType::ClBuffer && type != BufferType::MetalBuffer)
            return fail(kInvalid, "src buffer type is not supported");
        if (common.dstBufferType != type)
            return fail(kInvalid, "buffer type cannot be changed");
        // Negative levels are refused only with the marker on; with it off, Effects disables the
        // line and the blanking.
        if (param.markerEnabled && (param.markerIntensity < 0.0f || param.blankingLevel < 0.0f))
            return fail(kInvalid, "Invalid marker parameters");
        return ModuleStatus::Ok;
    }

    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override
    {
        // Nothing is stored until the check has passed.
        TALVO_PLEXA_TRY(checkParam(common, asParam(moduleParam)));
        common_ = common;
        param_ = asParam(moduleParam);
        return ModuleStatus::Ok;
    }

    cl_int initializeCl(const ClResource& resource) override
    {
        return kernel_.create(resource, kernels::pixel_effect, "kernel_paintPillarBlackAndMarkerCL");
    }

    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        const uint32_t width = src.getPlaneWidth(0), rows = src.getDataLines(0);
        // Built again for each stripe, so that new levels from setParam take effect without a
        // restart.
        const Effects effects(param_, width);
        // One work-item for each pixel of the stripe, such as 1920 * 64 = 122880. The flags go as
        // cl_uint because OpenCL allows no bool kernel arguments. The kernel gets the marker area
        // and the thickness rather than the grown outline.
        return launchKernel(queue, kernel_.kernel(), size_t{width} * rows, {},             //
                            src.clMemory(0), src.clMemory(1), src.clMemory(2),             //
                            src.storageUnits(0), src.storageUnits(1), src.storageUnits(2), //
                            dst.clMemory(0), dst.clMemory(1), dst.clMemory(2),             //
                            dst.storageUnits(0), dst.storageUnits(1), dst.storageUnits(2), //
                            width, rows, src.getDataLineOffset(0), cl_uint{effects.enablePillarBlack},
                            cl_uint{effects.enableMarkerLine}, cl_uint{effects.enableBlanking},
                            effects.effectiveArea.toCl(), effects.markerArea.toCl(), param_.markerThickness,
                            effects.markerIntensity, effects.blankingCoef);
    }

    cl_int releaseCl() override { return kernel_.release(); }

    ModuleStatus initializeCpu() override
    {
        // A request for 0 threads still gives one worker.
        const uint32_t threads = std::max(param_.threads, 1u);
        return startStatus(pool_.create<&PixelEffect::paintRows>(this, threads, param_.rowsPerChunk) == 0);
    }

    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        // Set before the run, as paintRows reads the stripe from here.
        job_ = {src.hostPlanes<const float>(), dst.hostPlanes<float>(), src.getPlaneWidth(0), src.getDataLineOffset(0)};
        return pool_.run(src.getDataLines(0)) == 0;
    }

    bool releaseCpu() override { return pool_.terminate() == 0; }

    /// A row is at most seven runs of one paint each, so no pixel is tested on its own.
    void paintRows(uint32_t, uint32_t first, uint32_t count)
    {
        const Effects effects(param_, job_.frameWidth);
        for (uint32_t row = first; row < first + count; ++row) {
            for (uint32_t x = 0, end; x < job_.frameWidth; x = end) {
                end = effects.endOfRun(x, job_.frameWidth);
                // The areas count frame rows and the planes count stripe rows: with an offset of
                // 64, row 3 is painted as frame row 67 but stored at 3 * frameWidth.
                const Paint paint = effects.paintAt(x, job_.frameOffsetLines + row);
                const size_t start = size_t{row} * job_.frameWidth + x;
                for (uint32_t p = 0; p < kMaxPlanes; ++p)
                    effects.apply(paint, {job_.src[p] + start, end - x}, job_.dst[p] + start);
            }
        }
    }

    CommonParam common_;
    PixelEffectParam param_;
    ClKernelHolder kernel_;
    PixelEffectJob job_;
    CpuThreads pool_;
};

} // namespace

ModulePtr createPixelEffect()
{
    return makeModule<PixelEffect>();
}

} // namespace talvo_plexa
