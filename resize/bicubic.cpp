/*
 * Rescales or crops a picture into a rectangle of the output raster, a stripe per call, on the
 * host or through OpenCL. `getOutputInfo` and `configure` derive the geometry and the row limit
 * from the same parameters, and `checkParam` guards both. Each `process` call counts the rows that
 * the source received so far allows, declares them on the destination, fills them and advances two
 * row counters. `nextState` turns those counters into the state that says whether the next call
 * must bring a source stripe.
 */
#include "resize/bicubic.h"

#include "pipeline/aligned_buffer.h"
#include "pipeline/filter_module.h"
#include "resize/bicubic_cl.h"
#include "resize/bicubic_cpu.h"

namespace talvo_plexa {
namespace {

/// Emits the raster from top to bottom: the bar above the picture before any source arrives, then the rows that each
/// source stripe reaches, then the bar below. Source stripes that come after the picture are dropped.
class Bicubic final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam)
            return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
        const BicubicGeometry geometry(*static_cast<const BicubicParam*>(moduleParam));
        // An empty output description is refused in here, which is why the optional below is
        // dereferenced without a test.
        TALVO_PLEXA_TRY(checkParam(*common, geometry));

        *info = {.desc = *describeOutput(*common, geometry)};
        if (geometry.isCrop()) {
            // A lent window points into the source's memory, so that input has to be held while
            // the output is in use. A crop that copies its rows holds none.
            info->lendsSource = lendsSource(*common, geometry);
            info->heldInputBuffers = info->lendsSource ? 1 : 0;
            return ModuleStatus::Ok;
        }
        if (readsInPlace(*common)) {
            info->heldInputBuffers = BicubicCpu::heldStripes(getStripeRows(common->srcDesc));
        } else {
            info->heldInputBuffers = 1;
            info->inputManagerType = BufferManagerType::Margin;
            info->inputMarginRows.fill(geometry.marginRows());
        }
        return ModuleStatus::Ok;
    }

    // Null keeps the configuration and rewinds both counters for another frame; the state must be
    // worked out after them, because it depends on their values.
    ModuleStatus setParam(const void* moduleParam) override
    {
        if (moduleParam)
            return FilterModule::setParam(moduleParam);
        srcLinesDone_ = dstLinesDone_ = 0;
        state_ = nextState();
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        // A source must be present when streaming and absent when draining. An idle module refuses
        // both kinds of call, as its state equals neither.
        if (!dst || state_ != (src ? ModuleState::Streaming : ModuleState::Draining))
            return ModuleStatus::InvalidState;

        const uint32_t srcLines = srcLinesDone_ + (src ? src->getDataLines(0) : 0);
        const bool inPicture = src && dstLinesDone_ < geometry_.areaBottom();
        const uint32_t rows = inPicture ? countPictureRows(srcLines) : countBarRows();
        // Has to come before the filling, which learns from the destination which rows to write.
        // The mark is set by the stripe that reaches `dstHeight`, also if that stripe has 0 rows.
        dst->setStripe(dstLinesDone_, rows, dstLinesDone_ + rows >= geometry_.param().dstHeight);
        TALVO_PLEXA_TRY(inPicture ? dispatch(queue, *src, *dst) : clearStripe(queue, *dst));
        // Needed even when this stripe yielded no output, since rows still to come may have taps
        // in it.
        if (src && inPlace_)
            cpu_.holdRows(*src, srcLinesDone_);

        // Advanced only after the work above, where `srcLinesDone_` still means the frame row at
        // which this source stripe begins.
        srcLinesDone_ = srcLines;
        dstLinesDone_ += rows;
        state_ = nextState();
        return ModuleStatus::Ok;
    }

    InstructionSet instructionSet() const { return cpu_.instructionSet(); }

private:
    /// A rescaling on the host reads its source stripes where they lie; the device's reads a margin ring.
    static bool readsInPlace(const CommonParam& common) { return common.srcDesc.bufferType == BufferType::Host; }

    /// A device's rescaling samples an image of the columns under its taps alone.
    static bool readsImage(const CommonParam& common, const BicubicGeometry& geometry)
    {
        return !geometry.isCrop() && isOpenCL(common.srcDesc.bufferType);
    }

    /// Where the picture fills the raster, each stripe of a crop can be a window onto a source stripe. The colour
    /// stage wants its rows to start on a vector, as its own stripes do.
    static bool lendsSource(const CommonParam& common, const BicubicGeometry& geometry)
    {
        const BicubicParam& param = geometry.param();
        const IntRect raster{0, 0, static_cast<int32_t>(param.dstWidth), static_cast<int32_t>(param.dstHeight)};
        const VideoFormat format = common.srcDesc.format;
        // Two tests cover every row: the first is for the crop's left edge, the second for the
        // step from row to row. In RgbF32 an edge at column 8 lies 32 bytes in. Plane 0 can speak
        // for the others because the planar formats that a crop accepts use equal units in all
        // three.
        const auto aligned = [](uint64_t bytes) { return bytes % kVectorBytes == 0; };
        return readsInPlace(common) && geometry.area() == raster &&
               aligned(getPlaneBytes(format, static_cast<uint32_t>(geometry.croppedArea().x), 1, 0)) &&
               aligned(getLineBytes(format, param.srcWidth, 0));
    }

    // Sets the height of the output stripes in `describeOutput`. `configure` stores the same
    // figure, and both row counts are capped by it, so a call never declares more rows than the
    // described stripe has room for.
    static uint32_t maxLinesPerCall(const CommonParam& common, const BicubicGeometry& geometry)
    {
        const uint32_t stripeRows = getStripeRows(common.srcDesc);
        return !geometry.isCrop() && readsInPlace(common) ? geometry.maxLinesPerCallInPlace(stripeRows)
                                                          : geometry.maxLinesPerCall(stripeRows);
    }

    static std::optional<VideoBufferDesc> describeOutput(const CommonParam& common, const BicubicGeometry& geometry)
    {
        const VideoFormat format = geometry.isCrop() ? common.srcDesc.format : VideoFormat::RgbF32;
        // For example, a rescaling to 1920 columns has rows of 7680 bytes in each RgbF32 plane, so
        // a limit of 64 rows gives planes of 491520 bytes.
        return describeStripes(format, common.dstBufferType, geometry.param().dstWidth, geometry.param().dstHeight,
                               maxLinesPerCall(common, geometry));
    }

    ModuleStatus checkParam(const CommonParam& common, const BicubicGeometry& geometry)
    {
        const BicubicParam& param = geometry.param();
        const VideoFormat format = common.srcDesc.format;
        const bool isPlanar = format == VideoFormat::RgbF32 || format == VideoFormat::RgbU16;
        // A crop takes planes on either side, while a rescaling takes them only on the host and
        // when asked to. Every other case needs the interleaved RgbaF32.
        const bool readsPlanes = geometry.isCrop() || (param.readsPlanes && readsInPlace(common));
        if (readsPlanes ? !isPlanar : format != VideoFormat::RgbaF32)
            return fail(ModuleStatus::InvalidParameter, "Src format not supported");

        // The image holds just the columns under the taps, so its descriptor must have that width
        // instead of the picture's.
        const uint32_t srcWidth = readsImage(common, geometry) ? geometry.imageColumns().count : param.srcWidth;
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            const PlaneDesc& plane = common.srcDesc.plane[p];
            const bool used = p < getPlaneCount(format);
            // Planes beyond the format's count must be all zero here: with RgbaF32 that means
            // planes 1 and 2.
            if (plane.width != (used ? srcWidth : 0) || plane.height != (used ? param.srcHeight : 0))
                return fail(ModuleStatus::InvalidState, "Invalid src width/height");
        }
        TALVO_PLEXA_TRY(checkBufferTypes(common));

        const std::optional<VideoBufferDesc> output = describeOutput(common, geometry);
        // A size of 0 comes from a zero width or from a limit of no rows per call, with which the
        // output could never advance.
        if (!output || output->plane[0].size == 0)
            return fail(ModuleStatus::InvalidParameter, "Invalid dst width/height");
        return ModuleStatus::Ok;
    }

    ModuleStatus checkBufferTypes(const CommonParam& common)
    {
        constexpr ModuleStatus kInvalid = ModuleStatus::InvalidParameter;
        const BufferType input = common.srcDesc.bufferType;
        if (isOpenCL(input)) {
            if (!common.clResource)
                return fail(kInvalid, "Invalid OpenCL resource");
            if (common.dstBufferType != BufferType::ClBuffer)
                return fail(kInvalid, "Only CL buff output is supported");
        } else if (isMetal(input)) {
            if (!common.metalResource)
                return fail(kInvalid, "Invalid Metal resource");
            if (common.dstBufferType != BufferType::MetalBuffer)
                return fail(kInvalid, "Only Metal buff output is supported");
        } else if (input != BufferType::Host) {
            return fail(kInvalid, "src buffer type is not supported");
        } else if (common.dstBufferType != BufferType::Host) {
            return fail(kInvalid, "CPU buffer to CL is not supported");
        }
        return ModuleStatus::Ok;
    }

    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override
    {
        geometry_ = BicubicGeometry(*static_cast<const BicubicParam*>(moduleParam));
        inPlace_ = !geometry_.isCrop() && readsInPlace(common);
        maxLinesPerCall_ = maxLinesPerCall(common, geometry_);
        return checkParam(common, geometry_);
    }

    // The order of the tests matters. The upper bar needs no source and goes first; after it the
    // module streams until all `srcHeight` rows have arrived, even if the raster is already full,
    // and only then drains what is left of the lower bar.
    ModuleState nextState() const
    {
        if (dstLinesDone_ < geometry_.areaTop())
            return ModuleState::Draining;
        if (srcLinesDone_ < geometry_.param().srcHeight)
            return ModuleState::Streaming;
        return dstLinesDone_ < geometry_.param().dstHeight ? ModuleState::Draining : ModuleState::Idle;
    }

    uint32_t countPictureRows(uint32_t srcLines) const
    {
        // Callers must have checked that `dstLinesDone_` is above the picture's bottom, or this
        // unsigned subtraction would wrap. From row 100 with a bottom of 980 and a limit of 64, at
        // most 64 rows are tried; if row 120 is the first not yet due, the result is 20.
        const uint32_t most = std::min(geometry_.areaBottom() - dstLinesDone_, maxLinesPerCall_);
        uint32_t rows = 0;
        const auto isDue = [&](uint32_t row) {
            return inPlace_ ? geometry_.isRowDueInPlace(row, srcLines) : geometry_.isRowDue(row, srcLines);
        };
        while (rows < most && isDue(dstLinesDone_ + rows))
            ++rows;
        return rows;
    }

    uint32_t countBarRows() const
    {
        // An upper bar of 100 rows with a limit of 64 goes out as 64 and then 36, so a stripe
        // never mixes bar and picture. Past the upper bar the end is the raster's, which gives 0
        // once it is full.
        const uint32_t end = dstLinesDone_ < geometry_.areaTop() ? geometry_.areaTop() : geometry_.param().dstHeight;
        return std::min(end - dstLinesDone_, maxLinesPerCall_);
    }

    /// Later stages paint bars of their own, but by a placement that can be a row larger than the rectangle here.
    ModuleStatus clearStripe(cl_command_queue queue, IVideoBuffer& dst)
    {
        // The rows to clear are those that `setStripe` has just declared. With none of them, the
        // device gets no command.
        if (!isOpenCL(inputType()))
            BicubicCpu::clear(dst);
        else if (dst.getDataSize(0) != 0 && cl_.runClear(queue, dst) != CL_SUCCESS)
            return fail(ModuleStatus::ClError, "Failed to process CL");
        return ModuleStatus::Ok;
    }

    cl_int initializeCl(const ClResource& resource) override { return cl_.create(resource, inputFormat()); }
    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        return geometry_.isCrop() ? cl_.runCrop(queue, src, srcLinesDone_, dst)
                                  : cl_.runBicubic(queue, src, srcLinesDone_, dst);
    }
    cl_int releaseCl() override { return cl_.release(); }

    ModuleStatus initializeCpu() override { return startStatus(cpu_.create(inputFormat())); }
    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override { return cpu_.run(src, srcLinesDone_, dst); }
    bool releaseCpu() override { return cpu_.terminate(); }

    // Must stay declared ahead of `cl_` and `cpu_`: members are initialised in order of
    // declaration, and both are constructed from it.
    BicubicGeometry geometry_;
    bool inPlace_ = false;
    uint32_t maxLinesPerCall_ = 0;
    uint32_t srcLinesDone_ = 0;
    uint32_t dstLinesDone_ = 0;
    BicubicCL cl_{geometry_};
    BicubicCpu cpu_{geometry_};
};

} // namespace

ModulePtr createBicubic()
{
    return makeModule<Bicubic>();
}

InstructionSet getBicubicInstructionSet(const ICoreModule& bicubic)
{
    // The cast is to a reference, so a module of another type raises `std::bad_cast` instead of
    // giving null.
    return dynamic_cast<const Bicubic&>(bicubic).instructionSet();
}

} // namespace talvo_plexa
