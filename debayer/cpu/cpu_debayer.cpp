/*
 * Runs the demosaicing cores as a pipeline module that turns host stripes of 16-bit mosaic samples
 * into planar float RGB. A frame starts with setParam(nullptr), takes its source stripes through
 * process, and ends with calls without a source for as long as the engine has rows pending. state_
 * enforces that order, while rowsFed_ and outputRow_ carry the position from one call to the next.
 */
#include "debayer/cpu/cpu_debayer.h"

#include "debayer/cpu/engine.h"

namespace talvo_plexa {
namespace {

/// The memory estimate's allowance for the cores' lines.
constexpr uint64_t kStandardBytesPerColumn = 75;
constexpr uint64_t kLmmseBytesPerColumn = 350;

// Double resolution of a single-Bayer mosaic has no core; modes not named here take the standard
// one.
std::optional<CoreKind> chooseCore(DebayerMode mode, bool singleBayer)
{
    switch (mode) {
    case DebayerMode::HighQuality: return singleBayer ? CoreKind::SglDlm : CoreKind::Dlm;
    case DebayerMode::DoubleResolution: return singleBayer ? std::nullopt : std::optional(CoreKind::Dbr8k);
    default: return singleBayer ? CoreKind::SglStd : CoreKind::Std;
    }
}

// A single-Bayer green row covers a pair of image rows, so 1080 green rows make a frame of 2160.
uint32_t imageRowsPerGreenRow(const VideoBufferDesc& mosaic)
{
    return isSingleBayer(mosaic) ? 2 : 1;
}

/// None for sizes beyond 32 bits, and for a mosaic that the cores cannot take two rows at a time.
std::optional<VideoBufferDesc> describeOutput(const VideoBufferDesc& mosaic, DebayerMode mode)
{
    const uint32_t frameRows = mosaic.plane[kGreenPlane].height * imageRowsPerGreenRow(mosaic);
    const uint32_t stripeRows = getGreenStripeRows(mosaic) * imageRowsPerGreenRow(mosaic);
    if (frameRows == 0 || frameRows % 2 != 0 || stripeRows < 2)
        return std::nullopt;
    return describeDemosaiced(mosaic, mosaic.bufferType, mode);
}

MosaicRows mosaicRows(const IVideoBuffer& buffer)
{
    return {buffer.hostData<uint16_t>(kRedPlane), buffer.hostData<uint16_t>(kGreenPlane),
            buffer.hostData<uint16_t>(kBluePlane)};
}

RgbRows rgbRows(const IVideoBuffer& buffer)
{
    return {buffer.hostData<float>(kRedPlane), buffer.hostData<float>(kGreenPlane), buffer.hostData<float>(kBluePlane)};
}

} // namespace

CpuDebayer::CpuDebayer() = default;
CpuDebayer::~CpuDebayer() = default;

ModuleStatus CpuDebayer::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    if (!common || !moduleParam || !info)
        return ModuleStatus::InvalidParameter;
    const DebayerMode mode = static_cast<const DebayerModuleParam*>(moduleParam)->mode;
    const VideoBufferDesc& mosaic = common->srcDesc;
    const std::optional<VideoBufferDesc> desc = describeOutput(mosaic, mode);
    if (!desc)
        return ModuleStatus::InvalidParameter;

    const bool lmmse = mode == DebayerMode::HighQuality || mode == DebayerMode::DoubleResolution;
    info->desc = *desc;
    info->heldInputBuffers = 1;
    // A width of 4096 gives 4096 * 350 = 1433600 bytes for the LMMSE methods and 4096 * 75 =
    // 307200 for the others.
    info->hostBytes = (lmmse ? kLmmseBytesPerColumn : kStandardBytesPerColumn) * mosaic.plane[kGreenPlane].width;
    info->deviceBytes = 0;
    return ModuleStatus::Ok;
}

ModuleStatus CpuDebayer::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return ModuleStatus::InvalidState;
    const auto* param = static_cast<const DebayerModuleParam*>(moduleParam);
    if (!common || !param || !areUsableLevels(param->black, param->white))
        return ModuleStatus::InvalidParameter;
    if (param->sub > ToneCurve::Logarithmic)
        return ModuleStatus::InvalidState;

    const VideoBufferDesc& mosaic = common->srcDesc;
    const std::optional<CoreKind> kind = chooseCore(param->mode, isSingleBayer(mosaic));
    // Tested ahead of the mosaic's size, so a mode without a core answers Failed rather than
    // InvalidParameter.
    if (!kind)
        return ModuleStatus::Failed;
    if (!describeOutput(mosaic, param->mode))
        return ModuleStatus::InvalidParameter;

    width_ = mosaic.plane[kGreenPlane].width;
    rowsPerGreenRow_ = imageRowsPerGreenRow(mosaic);
    frameRows_ = mosaic.plane[kGreenPlane].height * rowsPerGreenRow_;
    const uint32_t stripeRows = getGreenStripeRows(mosaic) * rowsPerGreenRow_;

    std::unique_ptr<CpuDebayerEngine> engine(new (std::nothrow) CpuDebayerEngine);
    if (!engine || !engine->initialize(*kind, static_cast<int>(width_), static_cast<int>(frameRows_),
                                       static_cast<int>(stripeRows), *param))
        return ModuleStatus::OutOfMemory;
    // engine_ and state_ change only after success, so a failed call leaves the module
    // uninitialised and open to another try.
    engine_ = std::move(engine);
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

// Takes no parameter: a null pointer starts a frame, even in the middle of another, whose counts
// are then dropped.
ModuleStatus CpuDebayer::setParam(const void* moduleParam)
{
    if (moduleParam || !engine_)
        return ModuleStatus::InvalidState;
    engine_->reset();
    rowsFed_ = 0;
    outputRow_ = 0;
    state_ = ModuleState::Streaming;
    return ModuleStatus::Ok;
}

ModuleStatus CpuDebayer::process(cl_command_queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    if (state_ != (src ? ModuleState::Streaming : ModuleState::Draining) || !dst)
        return ModuleStatus::InvalidState;

    CpuDebayerStripe stripe;
    if (src) {
        // Rows are counted from the bytes that the stripe holds and capped at what the frame still
        // lacks. At a width of 4096, 131072 bytes are 16 green rows, or 32 image rows of a
        // single-Bayer mosaic.
        const uint32_t greenRows = src->getDataSize(kGreenPlane) / width_ / uint32_t{sizeof(uint16_t)};
        const uint32_t rows = std::min(greenRows * rowsPerGreenRow_, frameRows_ - rowsFed_);
        // The cores take rows in pairs; an odd count is refused before rowsFed_ moves.
        if (rows % 2 != 0)
            return ModuleStatus::InvalidState;
        rowsFed_ += rows;
        stripe.src = mosaicRows(*src);
        stripe.rows = static_cast<int>(rows);
    }
    // The end of the frame is found by counting; the source's mark is not read.
    stripe.endsFrame = rowsFed_ == frameRows_;

    dst->setStripe(outputRow_, 0, false);
    stripe.dst = rgbRows(*dst);
    const auto written = static_cast<uint32_t>(engine_->run(stripe));

    // rowsFed_ stays at frameRows_ while draining, so each call without a source comes back here
    // until the engine has no rows left.
    if (stripe.endsFrame)
        state_ = engine_->hasPendingRows() ? ModuleState::Draining : ModuleState::Idle;
    // The row count is known only now, and the end mark goes with the stripe that leaves nothing
    // pending.
    dst->setStripe(outputRow_, written, state_ == ModuleState::Idle);
    outputRow_ += written;
    return ModuleStatus::Ok;
}

ModuleStatus CpuDebayer::uninitialize()
{
    engine_.reset();
    return ModuleBase::uninitialize();
}

InstructionSet CpuDebayer::instructionSet() const
{
    return engine_->instructionSet();
}

ModulePtr createCpuDebayer()
{
    return makeModule<CpuDebayer>();
}

} // namespace talvo_plexa
