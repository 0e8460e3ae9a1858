/*
 * Demosaics a stream of stripes on an OpenCL device, holding three of them so that the kernels can
 * read above and below the one being written. `initialize` checks the mosaic, picks a kernel set
 * and prepares the engine; `setParam` with null then starts a stream; each `process` call shifts
 * the window and writes its middle stripe. Output therefore runs one call behind input, and a call
 * with a null source writes the last stripe. The kernel set chosen at the start serves the whole
 * stream.
 */
#include "debayer/opencl/debayer.h"

#include "debayer/opencl/gpu_debayer.h"
#include "debayer/opencl/kernel_arguments.h"
#include "debayer/opencl/mosaic_module.h"

namespace talvo_plexa {
namespace {

// Set-up and run are chosen together and stored, so that a stripe cannot be run with kernels other
// than those prepared for it.
struct KernelSet {
    ModuleStatus (CGpuDebayer::*setUp)(HifiText&);
    ModuleStatus (CGpuDebayer::*run)(const DebayerStripeJob&, HifiText&);
    uint32_t widthFactor; ///< The engine's width over the green plane's.
};

// The order of the tests matters: single-Bayer cases are settled first, so the later tests concern
// the double-Bayer mosaic alone. Unknown modes fall through to the plain set of their mosaic. The
// high-quality double-Bayer set works at twice the green width although its output is not widened.
KernelSet chooseKernelSet(bool singleBayer, DebayerMode mode)
{
    using Engine = CGpuDebayer;
    if (singleBayer && mode == DebayerMode::HighQuality)
        return {&Engine::initializeSingleHq, &Engine::processSingleHq, 1};
    if (singleBayer)
        return {&Engine::initializeSingle, &Engine::processSingle, 1};
    if (mode == DebayerMode::DoubleResolution)
        return {&Engine::initialize8k, &Engine::process8k, 2};
    if (mode == DebayerMode::HighQuality)
        return {&Engine::initializeDlmmse, &Engine::processDlmmse, 2};
    return {&Engine::initializeStandard, &Engine::processStandard, 1};
}

/// The kernels work on whole pairs of rows and columns, and look into the neighbouring stripes but never past them.
/// Writes why they cannot work on the mosaic into `text`.
bool isWithinKernelsReach(const VideoBufferDesc& mosaic, HifiText& text)
{
    constexpr uint32_t kMinRows = 8;
    // Rows are counted in the picture, where a single-Bayer mosaic has two for each row of its
    // green plane. Four green rows thus count as 8 and pass there, while a double-Bayer mosaic
    // needs 8 green rows itself.
    const auto suffices = [&](uint32_t greenRows, const char* what) {
        const uint32_t rows = isSingleBayer(mosaic) ? 2 * greenRows : greenRows;
        if (rows >= kMinRows && rows % 2 == 0)
            return true;
        failEngine(text,
                   "%s of %u rows: the device demosaic needs an even number of rows, at least %u, since its kernels "
                   "read rows of the neighbouring stripes but none beyond them",
                   what, rows, kMinRows);
        return false;
    };
    const PlaneDesc& green = mosaic.plane[kGreenPlane];
    // A green plane of zero width has zero stripe rows and is refused here, before the test for
    // even width, which it would pass.
    if (!suffices(green.height, "A frame") || !suffices(getGreenStripeRows(mosaic), "Stripes"))
        return false;
    if (green.width % 2 == 0)
        return true;
    failEngine(text, "A width of %u: the device demosaic needs whole pairs of columns", green.width);
    return false;
}

class Debayer final : public MosaicModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;
    const char* getErrorMessage() const override { return text_.data(); }

private:
    static constexpr uint32_t kWindowStripes = 3;

    ModuleStatus writeCurrent(IVideoBuffer& dst);

    DebayerModuleParam param_;
    uint32_t frameRows_ = 0; ///< Of the green plane.
    uint32_t rowsPerGreen_ = 1;
    KernelSet kernelSet_{};
    std::unique_ptr<CGpuDebayer> engine_;
    // The window borrows its buffers. A source arrives as `next_`, is written as `current_` one
    // call later and is read as `previous_` in the call after that, so it must stay alive and
    // unchanged until then.
    const IVideoBuffer* previous_ = nullptr;
    const IVideoBuffer* current_ = nullptr;
    const IVideoBuffer* next_ = nullptr;
    HifiText text_{};
};

ModuleStatus Debayer::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    // The null tests come first because the reach check reads through `common`.
    if (!common || !moduleParam || !info || !isWithinKernelsReach(common->srcDesc, text_))
        return ModuleStatus::InvalidParameter;
    const DebayerMode mode = static_cast<const DebayerModuleParam*>(moduleParam)->mode;
    TALVO_PLEXA_TRY(describe(describeDemosaiced(common->srcDesc, BufferType::ClBuffer, mode), kWindowStripes, info));
    if (mode == DebayerMode::HighQuality) {
        // The double-Bayer set's four work buffers, of the doubled width, and its four line buffers.
        constexpr uint64_t kBuffers = 4, kExtraWorkRows = 16, kLineRows = 16;
        // In 64 bits, so that large rasters do not overflow. With 64 output rows per stripe and a
        // width of 4096 this gives 4 * (2 * 80 + 16) * 4096 * 4 bytes, or 11 MiB.
        const uint64_t workRows = getStripeRows(info->desc) + kExtraWorkRows;
        const uint64_t width = info->desc.plane[kGreenPlane].width;
        info->deviceBytes = kBuffers * (2 * workRows + kLineRows) * width * sizeof(float);
    }
    return ModuleStatus::Ok;
}

ModuleStatus Debayer::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return ModuleStatus::InvalidState;
    if (!common || !moduleParam || !common->clResource)
        return ModuleStatus::InvalidParameter;
    param_ = *static_cast<const DebayerModuleParam*>(moduleParam);
    const VideoBufferDesc& mosaic = common->srcDesc;
    const bool doubled = param_.mode == DebayerMode::DoubleResolution;
    // Equal levels would leave no range to divide by when samples are normalised.
    if (!areUsableLevels(param_.black, param_.white) || !isWithinKernelsReach(mosaic, text_))
        return ModuleStatus::InvalidParameter;
    if (doubled && isSingleBayer(mosaic))
        return ModuleStatus::Failed;

    frameRows_ = mosaic.plane[kGreenPlane].height;
    // Must follow the same rule as `describeDemosaiced`, or the rows declared for a finished
    // stripe would disagree with the announced output.
    rowsPerGreen_ = doubled || isSingleBayer(mosaic) ? 2 : 1;
    kernelSet_ = chooseKernelSet(isSingleBayer(mosaic), param_.mode);

    const ClResource& resource = *common->clResource;
    std::unique_ptr<CGpuDebayer> engine(new (std::nothrow)
                                            CGpuDebayer(resource.context, resource.queue, resource.device));
    if (!engine)
        return ModuleStatus::OutOfMemory;
    // The engine takes its own working width: a green plane of 1920 columns becomes 3840 for the
    // sets whose factor is 2.
    engine->setParam(param_.sub, mosaic.plane[kGreenPlane].width * kernelSet_.widthFactor, getGreenStripeRows(mosaic),
                     param_.black, param_.white);
    TALVO_PLEXA_TRY((*engine.*kernelSet_.setUp)(text_));
    // The engine is kept only after its set-up succeeded. After a failure the state is still
    // `Uninitialized`, so `initialize` can be called again.
    engine_ = std::move(engine);
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

// Takes no new parameters: a block is refused, and null starts a stream. Stripes still held from
// an earlier stream are dropped without being written.
ModuleStatus Debayer::setParam(const void* moduleParam)
{
    if (moduleParam)
        return ModuleStatus::InvalidState;
    previous_ = current_ = next_ = nullptr;
    state_ = ModuleState::Streaming;
    return ModuleStatus::Ok;
}

ModuleStatus Debayer::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    if (!engine_ || !acceptsCall(src, dst))
        return ModuleStatus::InvalidState;
    // The source may be null, which marks the end of the stream. Both layout checks come before
    // the shift, so a refused buffer leaves the window as it was.
    if (src && src->isFrameLayout())
        return failEngine(text_, "Src Sub Buffer is not supported,Yet.");
    if (dst->isFrameLayout())
        return failEngine(text_, "Dst Sub Buffer is not supported,Yet.");
    engine_->setCommandQueue(queue);

    // The inner exchange runs first, so each stripe moves up one place. For sources A, B, null:
    // the first call only holds A, the second writes A with B below it, and the third writes B
    // with A above it. A further null finds no current stripe and returns `InvalidState`.
    previous_ = std::exchange(current_, std::exchange(next_, src));
    if (!current_)
        return src ? holdBack(src, *dst) : ModuleStatus::InvalidState;
    TALVO_PLEXA_TRY(writeCurrent(*dst));
    return advance(src, *dst);
}

ModuleStatus Debayer::writeCurrent(IVideoBuffer& dst)
{
    // A missing neighbour is passed as an empty optional at either end of the stream. The row
    // offset and the frame's height are both in rows of the green plane.
    DebayerStripeJob job{.current = planesOf(*current_),
                         .next = next_ ? std::optional(planesOf(*next_)) : std::nullopt,
                         .previous = previous_ ? std::optional(planesOf(*previous_)) : std::nullopt,
                         .destination = planesOf(dst),
                         .black = param_.black,
                         .white = param_.white,
                         .skipBlackFill = param_.skipBlackFill,
                         .rowOffset = current_->getDataLineOffset(kGreenPlane),
                         .frameRows = frameRows_};
    // Counts null planes in the two buffers that are required here; the neighbours are not part of
    // this test.
    const bool complete = std::ranges::count(job.current, nullptr) + std::ranges::count(job.destination, nullptr) == 0;
    if (!fitTogether(*current_, dst) || !complete || !hasDataInEveryPlane(*current_))
        return ModuleStatus::InvalidParameter;

    TALVO_PLEXA_TRY((*engine_.*kernelSet_.run)(job, text_));
    // Reached only when the kernels succeeded. The factor relates green rows to picture rows: 64
    // of a single-Bayer source stand for 128.
    declareOutput(*current_, rowsPerGreen_, dst);
    return ModuleStatus::Ok;
}

// The window's pointers remain, but `process` refuses to run without an engine, and `setParam`
// clears them before the next stream.
ModuleStatus Debayer::uninitialize()
{
    if (engine_)
        engine_->releaseResources();
    engine_.reset();
    return ModuleBase::uninitialize();
}

} // namespace

ModulePtr createDebayer()
{
    return makeModule<Debayer>();
}

} // namespace talvo_plexa
