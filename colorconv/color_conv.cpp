/*
 * Checks the parameters and buffers of a colour conversion, works out where each stripe goes, and
 * hands the pixels to a CPU or an OpenCL engine, chosen by the type of the destination buffer. The
 * order of calls is `initialize`, then for each frame `setParam` with null followed by `process`
 * for its stripes; the stripe marked as the end of the frame puts the module back to idle. New
 * settings go through `setParam` with a block, which is checked again and passed to the engine.
 * The common parameters and the head of the last accepted block are kept between calls, and the
 * choice of engine, the output format and the flip are read from them.
 */
#include "colorconv/color_conv.h"

#include "colorconv/color_conv_checks.h"
#include "colorconv/color_conv_engine.h"

namespace talvo_plexa {
namespace {

/// Validates, keeps the stripes' places in the frame, and leaves the pixels to the engine of its device.
/// It writes one stripe for each that it is given, with the same lines.
class ColorConv final : public ModuleBase {
public:
    explicit ColorConv(ColorConvKind kind) : kind_(kind) {}

    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;

private:
    const ColorConvParamBase* toBlock(const void* moduleParam) const;
    /// Null for Metal.
    ColorConvEngine* getEngine(const CommonParam& common) const;
    ModuleStatus calcOutputDescriptor(const CommonParam& common, VideoFormat format, VideoBufferDesc& desc);
    void setOutputDataRange(const IVideoBuffer& src, IVideoBuffer& dst) const;

    const ColorConvKind kind_;
    // Both engines are made with the module and live as long as it does; `getEngine` picks one of
    // them at each call.
    const std::unique_ptr<ColorConvEngine> clEngine_ = createColorConvCl();
    const std::unique_ptr<ColorConvEngine> cpuEngine_ = createColorConvCpu();
    // Not cleared by `uninitialize`, which needs it to find the engine that was in use.
    CommonParam common_;
    // Just the part that both kinds of block share: assigning a whole block here drops the rest,
    // so the tables and stages are left to the engine.
    ColorConvParamBase head_;
};

ModuleStatus ColorConv::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    const ColorConvParamBase* block = toBlock(moduleParam);
    // Has to come first, since the lines below read through `common` and `block`.
    TALVO_PLEXA_TRY(checkParam(kind_, common, block, error_));
    TALVO_PLEXA_TRY(calcOutputDescriptor(*common, block->output_format, info->desc));
    // Each input stripe is used up in the `process` call that receives it, so none has to be kept
    // for later.
    info->heldInputBuffers = 0;
    info->readsWindows = common->dstBufferType == BufferType::Host;
    // Without an engine the two memory figures keep the values that the caller put there.
    if (const ColorConvEngine* engine = getEngine(*common)) {
        const MemorySize memory = engine->getRequiredMemory(kind_, *common, *block);
        info->hostBytes = memory.hostBytes;
        info->deviceBytes = memory.deviceBytes;
    }
    return ModuleStatus::Ok;
}

ModuleStatus ColorConv::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return fail(ModuleStatus::Unsupported, "Already initialized");
    const ColorConvParamBase* block = toBlock(moduleParam);
    // Checked before anything is stored, so a refused block leaves the module as it was.
    TALVO_PLEXA_TRY(checkParam(kind_, common, block, error_));

    // Stored ahead of the engine's start because the cleanup below finds the engine through
    // `common_`.
    common_ = *common;
    head_ = *block;
    ColorConvEngine* engine = getEngine(common_);
    const ModuleStatus status = engine ? engine->initialize(kind_, common_, *block, error_) : metalNotSupported();
    // After a failure the engine is shut down and the head cleared, so that `initialize` can be
    // tried again. The status returned is that of the failure, not that of the cleanup.
    if (status == ModuleStatus::Ok)
        state_ = ModuleState::Idle;
    else
        uninitialize();
    return status;
}

ModuleStatus ColorConv::setParam(const void* moduleParam)
{
    // Null brings no settings but opens a frame. It is needed for every frame, since the end of
    // the previous one leaves the state idle and `process` then refuses stripes.
    if (!moduleParam) {
        state_ = ModuleState::Streaming;
        return ModuleStatus::Ok;
    }
    const ColorConvParamBase* block = toBlock(moduleParam);
    TALVO_PLEXA_TRY(checkParam(kind_, &common_, block, error_));
    // The output descriptor was worked out for one format, so another would no longer fit the
    // buffers made from it.
    if (block->output_format != head_.output_format)
        return fail(ModuleStatus::InvalidState, "Cannot change output format");

    ColorConvEngine* engine = getEngine(common_);
    // The head is replaced after the engine has accepted the block. If the engine refuses,
    // `flip_v` here still belongs to the settings in force.
    TALVO_PLEXA_TRY(engine ? engine->setParam(common_, *block) : metalNotSupported());
    head_ = *block;
    return ModuleStatus::Ok;
}

ModuleStatus ColorConv::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    if (state_ != ModuleState::Streaming)
        return fail(ModuleStatus::Unsupported, "Cannot process() before setParam()");
    if (!src || !dst)
        return fail(ModuleStatus::InvalidState, "Invalid memory object");

    // The stripe's place is set before the check, so that the buffers are checked as the engine
    // will see them.
    setOutputDataRange(*src, *dst);
    TALVO_PLEXA_TRY(checkBuffers(*src, *dst, common_.dstBufferType, error_));
    ColorConvEngine* engine = getEngine(common_);
    TALVO_PLEXA_TRY(engine ? engine->process(queue, *src, *dst) : metalNotSupported());
    // The mark was copied from the source by `setOutputDataRange`, so the source decides where the
    // frame ends.
    if (dst->isEndOfFrame())
        state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus ColorConv::uninitialize()
{
    state_ = ModuleState::Uninitialized;
    head_ = {};
    ColorConvEngine* engine = getEngine(common_);
    return engine ? engine->uninitialize() : metalNotSupported();
}

const ColorConvParamBase* ColorConv::toBlock(const void* moduleParam) const
{
    // A void pointer has to be cast to the type that it was made from and can then be converted to
    // the base. The caller must therefore pass the block that belongs to `kind_`.
    if (kind_ == ColorConvKind::Development)
        return static_cast<const ColorConvDevelopmentParam*>(moduleParam);
    return static_cast<const ColorConvAdjustmentParam*>(moduleParam);
}

ColorConvEngine* ColorConv::getEngine(const CommonParam& common) const
{
    switch (common.dstBufferType) {
    case BufferType::Host: return cpuEngine_.get();
    case BufferType::ClBuffer: return clEngine_.get();
    default: return nullptr;
    }
}

ModuleStatus ColorConv::calcOutputDescriptor(const CommonParam& common, VideoFormat format, VideoBufferDesc& desc)
{
    // The first plane of the source gives the size of the frame, and the output keeps the source's
    // rows per stripe, so stripes correspond one to one.
    const PlaneDesc& frame = common.srcDesc.plane[0];
    const auto stripes =
        describeStripes(format, common.dstBufferType, frame.width, frame.height, getStripeRows(common.srcDesc));
    if (!stripes)
        return fail(ModuleStatus::InvalidParameter, "Output image %ux%u too large", frame.width, frame.height);
    desc = *stripes;
    return ModuleStatus::Ok;
}

/// With `flip_v` the stripe goes where its lines lie in the mirrored frame.
void ColorConv::setOutputDataRange(const IVideoBuffer& src, IVideoBuffer& dst) const
{
    const uint32_t firstRow = src.getDataLineOffset(0), rows = src.getDataLines(0);
    // With 2160 rows and a flip, the first stripe of 64 goes to row 2160 - 0 - 64 = 2096, and the
    // last, 48 rows from row 2112, goes to row 0. The end mark follows the order of arrival, so in
    // a flipped frame it sits on the top stripe.
    dst.setStripe(head_.flip_v ? src.getPlaneHeight(0) - firstRow - rows : firstRow, rows, src.isEndOfFrame());
}

} // namespace

ModulePtr createColorConv(ColorConvKind kind)
{
    return makeModule<ColorConv>(kind);
}

} // namespace talvo_plexa
