/*
 * Turns a plain mosaic into separate colour planes on an OpenCL device, one stripe per call. The
 * format and a quality flag choose between one kernel for the double-Bayer mosaic, two for the
 * standard single-Bayer method and four for the high-quality one. getOutputInfo() states the
 * margins and memory that a stripe needs, initialize() fixes all parameters and creates the
 * objects for a full stripe, and setParam() with null starts streaming. process() then checks the
 * buffers and runs the chosen chain, whose passes hand their results on through the intermediates
 * in memory_. These cover extra rows around the stripe, fewer from pass to pass.
 */
#include "debayer/opencl/gpu_full_debayer.h"

#include "debayer/opencl/engine_helpers.h"
#include "debayer/opencl/kernel_arguments.h"
#include "debayer/opencl/mosaic_module.h"
#include "kernels/debayer_full.cl.h"

namespace talvo_plexa {
namespace {

/// The standard method reads two rows of pixels beyond a stripe, which one row of red or blue serves.
constexpr PerPlane<uint32_t> kDoubleBayerMargins{1, 2, 1};
// In rows of each plane. The image of cells is sized with this margin, four rows in all, while
// runGOnRB() fills only kCellHalo rows on each side.
constexpr PerPlane<uint32_t> kStandardMargins{2, 2, 2};
// Three rows of a plane are the six picture rows of kMosaicHalo, which runHqInput() reads above
// and below the stripe. The two have to change together.
constexpr PerPlane<uint32_t> kHighQualityMargins{3, 3, 3};

// The rows above and below a stripe that each intermediate covers, in its own rows.
constexpr uint32_t kCellHalo = 1;
// The high-quality passes cover 6, 4 and 2 rows on each side of the stripe and finally none. They
// pass the differences of these unsigned halos as row offsets, so a later halo must not exceed an
// earlier one.
constexpr uint32_t kMosaicHalo = 6;
constexpr uint32_t kEstimateHalo = 4;
constexpr uint32_t kGreenHalo = 2;

/// The columns that the single-Bayer methods work on. An odd width leaves the last column without a site of its own:
/// they read the whole pairs of columns mirrored beyond the last of them, as the CPU does, and work the last column
/// out from that mirror image.
constexpr uint64_t getPairedWidth(uint64_t width)
{
    return width / 2 * 2;
}

/// The columns beyond each side of the whole pairs that the high-quality method's intermediates cover. Beyond the left
/// and right edges the method reads its intermediates mirrored. That is what they would be on the mirrored mosaic as
/// long as all that they read, up to kMosaicHalo columns past the picture's last, lies within one mirror of the whole
/// pairs; in a narrower picture they are worked out that far beyond both edges instead.
constexpr uint32_t getMosaicLeft(uint64_t width)
{
    // A width of 8 gives 14 > 16, which is false, so nothing is added. A width of 7 has 6 paired
    // columns and gives 13 > 12, so 6 columns are added on each side.
    return width + kMosaicHalo > 2 * getPairedWidth(width) ? kMosaicHalo : 0;
}

/// The memory of the single-Bayer methods' intermediates, for stripes of `rows` rows.
constexpr uint64_t getIntermediateBytes(uint64_t width, uint64_t rows, bool highQuality)
{
    constexpr uint64_t kTexelBytes = 4 * sizeof(float);
    // Each cell is one texel for two pixels. At 4096 columns and 512 rows that is 2048 * 260
    // texels of 16 bytes, or 8,519,680 bytes.
    if (!highQuality)
        return width * (rows / 2 + 2 * kStandardMargins[kGreenPlane]) * kTexelBytes / 2;
    width = getPairedWidth(width) + 2 * getMosaicLeft(width);
    // The mosaic, then the greens and the differences, which are equally large; the estimates
    // follow as texels. For 4096 columns and 512 rows: 524 + 2 * 516 = 1556 rows of floats and 520
    // of texels, 59,572,224 bytes in all. The sum has to match what createObjects() creates.
    const uint64_t floatRows = (rows + 2 * kMosaicHalo) + 2 * (rows + 2 * kGreenHalo);
    return width * (floatRows * sizeof(float) + (rows + 2 * kEstimateHalo) * kTexelBytes);
}

/// The image that a single-Bayer method keeps for stripes of `rows` rows: the standard method's cells, two pixels
/// each, or the high-quality method's estimates.
struct IntermediateImage {
    uint64_t width = 0;
    uint64_t rows = 0;
};

// Used both to test the device's limit and to create the image, so the two cannot drift apart. In
// 64 bits the sizes do not wrap before that test.
constexpr IntermediateImage getIntermediateImage(uint64_t width, uint64_t rows, bool highQuality)
{
    if (!highQuality)
        return {width / 2, rows / 2 + 2 * kStandardMargins[kGreenPlane]};
    return {getPairedWidth(width) + 2 * getMosaicLeft(width), rows + 2 * kEstimateHalo};
}

class GpuFullDebayer final : public MosaicModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;

private:
    // Indexes kernels_. Only the kernels of the chosen method are created, and the other entries
    // stay empty.
    enum Kernel { KA9, GOnRB, RB, HqInput, HqUpdate1And2, HqUpdate3, HqOutput, kKernelCount };
    enum Intermediate { Cells, Mosaic, Estimates, Greens, Differences, kIntermediateCount };

    // Holds references to the buffers of one process() call and must not outlive it.
    struct Stripe {
        const IVideoBuffer& src;
        const IVideoBuffer& dst;
        uint32_t rows;      ///< Of the picture.
        uint32_t rowOffset; ///< The first of them in the frame.
    };

    ModuleStatus createObjects(uint32_t stripeRows);
    ModuleStatus createKernel(Kernel kernel, const char* name);
    ModuleStatus createBuffer(Intermediate buffer, size_t width, size_t rows);
    ModuleStatus createImage(Intermediate image, size_t width, size_t rows);
    ModuleStatus check(cl_int error, const char* what);

    ModuleStatus runStripe(const Stripe& stripe);
    // These return an OpenCL code.
    cl_int runKA9(const Stripe& stripe);
    cl_int runGOnRB(const Stripe& stripe);
    cl_int runRB(const Stripe& stripe);
    cl_int runHqInput(const Stripe& stripe);
    cl_int runHqUpdate3(const Stripe& stripe);
    cl_int runHqOutput(const Stripe& stripe);
    ModuleStatus runHighQuality(const Stripe& stripe);
    template <class... Args>
    cl_int launch(Kernel kernel, uint32_t columns, uint32_t rows, const Args&... args);

    /// Where a single-Bayer stripe's planes start, `planeRows` rows further up.
    PerPlane<uint32_t> getOffsetsAbove(const IVideoBuffer& src, uint32_t planeRows) const;

    // The queue in it is replaced by each process() call.
    ClResource resource_;
    VideoFormat format_ = VideoFormat::None;
    uint32_t width_ = 0;
    uint32_t mosaicLeft_ = 0;  ///< The columns of the high-quality intermediates on each side of the whole pairs.
    uint32_t mosaicWidth_ = 0; ///< Theirs in all.
    uint32_t frameRows_ = 0;   ///< Of the picture.
    // The integer levels are kept for the tone tables, while the kernels take black_ and scale_.
    uint32_t blackLevel_ = 0, whiteLevel_ = 0;
    float black_ = 0;
    float scale_ = 0;
    bool highQuality_ = false;
    ClProgram program_;
    std::array<ClKernel, kKernelCount> kernels_;
    std::array<ClMemory, kIntermediateCount> memory_;
    ClMemory toneTables_; ///< Of the high-quality method, the CPU's.
};

ModuleStatus GpuFullDebayer::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    if (!common || !moduleParam || !info)
        return ModuleStatus::InvalidParameter;
    const VideoBufferDesc& mosaic = common->srcDesc;
    if (!isPlainMosaic(mosaic.format))
        return fail(ModuleStatus::InvalidParameter, "Src format not supported");
    // Has to come before the rest, as the stripe's rows are read from info->desc further down.
    TALVO_PLEXA_TRY(
        describe(describeDemosaiced(mosaic, mosaic.bufferType, 1, getRowsPerGreen(mosaic.format)), 1, info));

    info->inputManagerType = BufferManagerType::Margin;
    // The double-Bayer margins stand unless the mosaic turns out to be single-Bayer.
    info->inputMarginRows = kDoubleBayerMargins;
    if (isSingleBayer(mosaic)) {
        // The flag matters only here: createObjects() and runStripe() test for the double-Bayer
        // format before they look at it.
        const bool highQuality = static_cast<const GpuFullDebayerParam*>(moduleParam)->highQuality;
        info->inputMarginRows = highQuality ? kHighQualityMargins : kStandardMargins;
        const uint32_t width = mosaic.plane[kGreenPlane].width, rows = getStripeRows(info->desc);
        info->deviceBytes = getIntermediateBytes(width, rows, highQuality);
        const IntermediateImage image = getIntermediateImage(width, rows, highQuality);
        const ImageLimit& limit = common->largestImage;
        // Refuses an image that is too large at this point, before initialize() would try to
        // create it.
        if (!limit.admits(image.width, image.rows))
            return fail(ModuleStatus::InvalidParameter,
                        "Stripes of %u rows need an OpenCL image of %llu x %llu, larger than the device's %zu x %zu",
                        rows, static_cast<unsigned long long>(image.width), static_cast<unsigned long long>(image.rows),
                        limit.width, limit.height);
    }
    return ModuleStatus::Ok;
}

ModuleStatus GpuFullDebayer::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return fail(ModuleStatus::InvalidState, "Already initialized");
    if (!common)
        return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
    if (!isPlainMosaic(common->srcDesc.format))
        return fail(ModuleStatus::InvalidParameter, "Src format not supported");
    if (common->dstBufferType != BufferType::ClBuffer)
        return fail(ModuleStatus::InvalidParameter, "Only CL buffer output is supported");
    if (!common->clResource)
        return fail(ModuleStatus::InvalidParameter, "Invalid OpenCL resource");
    if (!moduleParam)
        return fail(ModuleStatus::InvalidParameter, "Invalid module parameter");
    const auto& param = *static_cast<const GpuFullDebayerParam*>(moduleParam);
    if (!areUsableLevels(param.black, param.white))
        return fail(ModuleStatus::InvalidParameter, "Invalid black/white value");

    resource_ = *common->clResource;
    format_ = common->srcDesc.format;
    width_ = common->srcDesc.plane[kGreenPlane].width;
    mosaicLeft_ = getMosaicLeft(width_);
    mosaicWidth_ = static_cast<uint32_t>(getPairedWidth(width_)) + 2 * mosaicLeft_;
    frameRows_ = common->srcDesc.plane[kGreenPlane].height * getRowsPerGreen(format_);
    blackLevel_ = param.black;
    whiteLevel_ = param.white;
    black_ = static_cast<float>(param.black);
    // Black 1024 and white 3072 give 1 / 2048. Equal levels would divide by zero, so this stands
    // after the test of areUsableLevels().
    scale_ = 1.0f / (static_cast<float>(param.white) - black_);
    highQuality_ = param.highQuality;

    // The size leaves out the terminator at the end of the source array.
    const cl_int error = buildScrambledProgramCached(program_.receive(), resource_.context, resource_.device,
                                                     kernels::debayer_full, sizeof kernels::debayer_full - 1, nullptr);
    TALVO_PLEXA_TRY(check(error, "create program"));
    // Takes the picture rows of a full stripe. It reads the format, sizes, levels and method from
    // the members, so they have to be set by now.
    TALVO_PLEXA_TRY(createObjects(getGreenStripeRows(common->srcDesc) * getRowsPerGreen(format_)));
    // Set only when every object exists, so a call that failed part-way does not count as
    // initialized.
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus GpuFullDebayer::createObjects(uint32_t stripeRows)
{
    // This method works from the source straight to the destination and needs no intermediate.
    if (format_ == VideoFormat::DoubleBayerU16)
        return createKernel(KA9, "DBRaw_KA9_Kernel");
    if (!highQuality_) {
        TALVO_PLEXA_TRY(createKernel(GOnRB, "DBRaw_KB7_G_on_RB_Kernel"));
        TALVO_PLEXA_TRY(createKernel(RB, "DBRaw_KB7_RB_Kernel"));
        const IntermediateImage cells = getIntermediateImage(width_, stripeRows, false);
        return createImage(Cells, cells.width, cells.rows);
    }
    TALVO_PLEXA_TRY(createKernel(HqInput, "DBRaw_KB7_HQ_Input_Kernel"));
    TALVO_PLEXA_TRY(createKernel(HqUpdate1And2, "DBRaw_KB7_HQ_Update_1_and_2_Kernel"));
    TALVO_PLEXA_TRY(createKernel(HqUpdate3, "DBRaw_KB7_HQ_Update3_Kernel"));
    TALVO_PLEXA_TRY(createKernel(HqOutput, "DBRaw_KB7_HQ_Output_Kernel"));
    // These widths and halos are counted in getIntermediateBytes() as well, so a change here
    // belongs there too.
    TALVO_PLEXA_TRY(createBuffer(Mosaic, mosaicWidth_, stripeRows + 2 * kMosaicHalo));
    const IntermediateImage estimates = getIntermediateImage(width_, stripeRows, true);
    TALVO_PLEXA_TRY(createImage(Estimates, estimates.width, estimates.rows));
    TALVO_PLEXA_TRY(createBuffer(Greens, mosaicWidth_, stripeRows + 2 * kGreenHalo));
    TALVO_PLEXA_TRY(createBuffer(Differences, mosaicWidth_, stripeRows + 2 * kGreenHalo));
    cl_int error = CL_SUCCESS;
    const ModuleStatus status =
        createToneTables(toneTables_, resource_.context, ToneCurve::Logarithmic, blackLevel_, whiteLevel_, error);
    // Only a failed buffer comes with an OpenCL code, which check() reports as ClError. Any other
    // status is passed on unchanged.
    return status == ModuleStatus::ClAllocFailed ? check(error, "clCreateBuffer()") : status;
}

ModuleStatus GpuFullDebayer::createKernel(Kernel kernel, const char* name)
{
    // The qualifier is needed, because the member of the same name hides the free function.
    return check(talvo_plexa::createKernel(kernels_[kernel], program_, name), "clCreateKernel()");
}

ModuleStatus GpuFullDebayer::createBuffer(Intermediate buffer, size_t width, size_t rows)
{
    return check(createClBuffer(memory_[buffer], resource_.context, CL_MEM_READ_WRITE, rows * width * sizeof(float)),
                 "clCreateBuffer()");
}

ModuleStatus GpuFullDebayer::createImage(Intermediate image, size_t width, size_t rows)
{
    // Four floats to a texel, the 16 bytes that getIntermediateBytes() counts with.
    const cl_image_format format{CL_RGBA, CL_FLOAT};
    cl_int error = CL_SUCCESS;
    // OpenCL wants a row pitch of 0 when no host memory is given.
    memory_[image] =
        ClMemory(cl().clCreateImage2D(resource_.context, CL_MEM_READ_WRITE, &format, width, rows, 0, nullptr, &error));
    return check(error, "clCreateImage2D()");
}

ModuleStatus GpuFullDebayer::check(cl_int error, const char* what)
{
    return error == CL_SUCCESS ? ModuleStatus::Ok : fail(ModuleStatus::ClError, "Failed to %s : %d", what, error);
}

ModuleStatus GpuFullDebayer::setParam(const void* moduleParam)
{
    // A null parameter is the signal that streaming starts, not an error.
    if (!moduleParam) {
        state_ = ModuleState::Streaming;
        return ModuleStatus::Ok;
    }
    // The levels, the method and the tone tables are fixed by initialize(), so new parameters are
    // refused. Only the idle state gets a message for it.
    return state_ == ModuleState::Idle ? fail(ModuleStatus::InvalidState, "Change param not supported")
                                       : ModuleStatus::InvalidState;
}

ModuleStatus GpuFullDebayer::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    resource_.queue = queue;
    if (!src || !acceptsCall(src, dst))
        return ModuleStatus::InvalidState;
    // Precedes the checks and the launch, since the stripe's rows and its offset in the frame are
    // read from `dst` below.
    declareOutput(*src, getRowsPerGreen(format_), *dst);
    if (src->getFormat() != format_ || !fitTogether(*src, *dst) || src->getBufferType() != BufferType::ClBuffer)
        return ModuleStatus::InvalidParameter;
    if (!hasDataInEveryPlane(*src))
        return ModuleStatus::InvalidState;
    TALVO_PLEXA_TRY(runStripe({*src, *dst, dst->getDataLines(kGreenPlane), dst->getDataLineOffset(kGreenPlane)}));
    return advance(src, *dst);
}

ModuleStatus GpuFullDebayer::runStripe(const Stripe& stripe)
{
    if (format_ == VideoFormat::DoubleBayerU16)
        return check(runKA9(stripe), "run DBRaw_KA9");
    // runHighQuality() returns a module status, which the cast passes off as an OpenCL code. This
    // works as long as Ok equals CL_SUCCESS, which is 0, and the number in the message is then a
    // module status.
    if (highQuality_)
        return check(static_cast<cl_int>(runHighQuality(stripe)), "run KB7_High_DeBayer");
    TALVO_PLEXA_TRY(check(runGOnRB(stripe), "run DBRaw_KB7_G_on_RB"));
    return check(runRB(stripe), "run DBRaw_KB7_RB");
}

template <class... Args>
cl_int GpuFullDebayer::launch(Kernel kernel, uint32_t columns, uint32_t rows, const Args&... args)
{
    // Binds every argument anew from slot 0, so nothing is carried over from the stripe before.
    // The launch then has one item for each column and row.
    if (const cl_int errors = setArguments(kernels_[kernel].get(), 0, args...); errors != CL_SUCCESS)
        return errors;
    return enqueueKernel(resource_.queue, kernels_[kernel].get(), {columns, rows});
}

PerPlane<uint32_t> GpuFullDebayer::getOffsetsAbove(const IVideoBuffer& src, uint32_t planeRows) const
{
    PerPlane<uint32_t> offsets = offsetsOf(src);
    // At a width of 4096, three rows up means 12,288 less for green and 6144 less for red and
    // blue. The offsets are unsigned and would wrap if the source held fewer rows above the
    // stripe, so the margins from getOutputInfo() must be at least `planeRows`.
    for (uint32_t p = 0; p < kMaxPlanes; ++p)
        offsets[p] -= planeRows * (p == kGreenPlane ? width_ : width_ / 2);
    return offsets;
}

cl_int GpuFullDebayer::runKA9(const Stripe& stripe)
{
    constexpr uint32_t kTile = 16;
    // Two rows and columns on each side make the tile 20 by 20, or 800 bytes of 16-bit samples for
    // each group.
    constexpr uint32_t kTileWithHalo = kTile + 2 * kDoubleBayerMargins[kGreenPlane];
    const LocalMemory tile{kTileWithHalo * kTileWithHalo * sizeof(uint16_t)};
    const cl_kernel kernel = kernels_[KA9].get();
    const cl_int errors =
        setArguments(kernel, 0, planesOf(stripe.dst), offsetsOf(stripe.dst), planesOf(stripe.src),
                     offsetsOf(stripe.src), tile, width_, stripe.rows, black_, scale_, stripe.rowOffset, frameRows_);
    if (errors != CL_SUCCESS)
        return errors;
    // The group size is fixed by the tile, so both dimensions are rounded up to 16: 1080 rows
    // become 1088. The true width and rows are among the arguments, so that the kernel can tell
    // the surplus items.
    return enqueueKernel(resource_.queue, kernel, {roundUp(width_, kTile), roundUp(stripe.rows, kTile)},
                         {kTile, kTile});
}

cl_int GpuFullDebayer::runGOnRB(const Stripe& stripe)
{
    // A row of cells stands for two picture rows: 512 rows give 256 + 2 = 258, which fits the 260
    // of the image.
    const uint32_t rows = stripe.rows / 2 + 2 * kCellHalo;
    return launch(GOnRB, width_ / 2, rows, memory_[Cells], planesOf(stripe.src), getOffsetsAbove(stripe.src, kCellHalo),
                  width_, rows, stripe.rowOffset, frameRows_);
}

cl_int GpuFullDebayer::runRB(const Stripe& stripe)
{
    const IVideoBuffer& src = stripe.src;
    // kCellHalo is the row of the image at which the stripe itself begins. Red and blue are also
    // passed straight from the source, here without any rows above the stripe.
    return launch(RB, width_, stripe.rows, planesOf(stripe.dst), offsetsOf(stripe.dst), memory_[Cells], kCellHalo,
                  src.clMemory(kRedPlane), src.clMemory(kBluePlane), src.storageUnits(kRedPlane),
                  src.storageUnits(kBluePlane), width_, stripe.rows, black_, scale_);
}

ModuleStatus GpuFullDebayer::runHighQuality(const Stripe& stripe)
{
    TALVO_PLEXA_TRY(check(runHqInput(stripe), "run DBRaw_KB7_HQ_Input"));
    const uint32_t rows = stripe.rows + 2 * kEstimateHalo;
    // The offset 6 - 4 = 2 leads from the first row of the estimates to the same picture row in
    // the mosaic buffer.
    const cl_int error = launch(HqUpdate1And2, mosaicWidth_, rows, memory_[Estimates], memory_[Mosaic],
                                kMosaicHalo - kEstimateHalo, mosaicWidth_, rows);
    TALVO_PLEXA_TRY(check(error, "run DBRaw_KB7_HQ_Update_1_and_2"));
    TALVO_PLEXA_TRY(check(runHqUpdate3(stripe), "run DBRaw_KB7_HQ_Update3"));
    return check(runHqOutput(stripe), "run DBRaw_KB7_HQ_Output");
}

cl_int GpuFullDebayer::runHqInput(const Stripe& stripe)
{
    const uint32_t rows = stripe.rows + 2 * kMosaicHalo;
    // The halo is halved because the offsets count rows of a plane, each of which stands for two
    // picture rows. The size passed is the picture's width_, while the items cover mosaicWidth_.
    return launch(HqInput, mosaicWidth_, rows, memory_[Mosaic], planesOf(stripe.src),
                  getOffsetsAbove(stripe.src, kMosaicHalo / 2), width_, rows, stripe.rowOffset, frameRows_, toneTables_,
                  mosaicLeft_);
}

cl_int GpuFullDebayer::runHqUpdate3(const Stripe& stripe)
{
    const uint32_t rows = stripe.rows + 2 * kGreenHalo;
    // The first row written is row 6 - 2 = 4 of the mosaic and row 4 - 2 = 2 of the estimates.
    return launch(HqUpdate3, mosaicWidth_, rows, memory_[Greens], memory_[Differences], memory_[Mosaic],
                  memory_[Estimates], kMosaicHalo - kGreenHalo, kEstimateHalo - kGreenHalo, mosaicWidth_, rows);
}

cl_int GpuFullDebayer::runHqOutput(const Stripe& stripe)
{
    // Covers the picture's own width_, so an odd last column is written here although the
    // intermediates hold only whole pairs. kGreenHalo and mosaicLeft_ say where the stripe begins
    // in them.
    return launch(HqOutput, width_, stripe.rows, planesOf(stripe.dst), stripe.dst.storageUnits(kRedPlane),
                  memory_[Greens], memory_[Differences], kGreenHalo, width_, stripe.rows, black_, scale_, toneTables_,
                  mosaicLeft_);
}

ModuleStatus GpuFullDebayer::uninitialize()
{
    // The codes are ORed, so one failed release does not keep the others from being tried. The
    // kernels go before the program they came from.
    cl_int errors = CL_SUCCESS;
    for (ClKernel& kernel : kernels_)
        errors |= kernel.release();
    for (ClMemory& memory : memory_)
        errors |= memory.release();
    errors |= toneTables_.release();
    errors |= program_.release();
    check(errors, "release CL resources"); // Leaves its text, but does not fail the teardown.
    return ModuleBase::uninitialize();
}

} // namespace

ModulePtr createGpuFullDebayer()
{
    return makeModule<GpuFullDebayer>();
}

} // namespace talvo_plexa
