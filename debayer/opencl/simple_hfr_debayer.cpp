/*
 * Makes two output rows from each green row, and two columns from each red or blue sample, on
 * either memory type. Every successful `process` call writes the stripe it was given, so nothing
 * is held back and no draining call is needed. `setParam` with null starts a frame by resetting
 * the row counter, from which `process` places each stripe below the last.
 */
#include "debayer/opencl/simple_hfr_debayer.h"

#include "debayer/opencl/kernel_arguments.h"
#include "debayer/opencl/simple_module.h"

namespace talvo_plexa {
namespace {

// The host loop copies each finished row exactly once, so it relies on this being 2.
constexpr uint32_t kRowsPerGreen = 2;

class SimpleHfrDebayer final : public SimpleModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;

private:
    ModuleStatus runKernel(cl_command_queue queue, const IVideoBuffer& src, const IVideoBuffer& dst) const;
    void processHost(const IVideoBuffer& src, const IVideoBuffer& dst) const;

    // Green width from `initialize`, used as the row length for every later stripe; the stripes'
    // own widths are not read.
    uint32_t width_ = 0;
    uint32_t rowsWritten_ = 0; ///< In this frame.
};

ModuleStatus SimpleHfrDebayer::getOutputInfo(const CommonParam* common, const void*, ModuleOutputInfo* info)
{
    if (!common || !info)
        return ModuleStatus::InvalidParameter;
    return describe(describeDemosaiced(common->srcDesc, common->srcDesc.bufferType, 1, kRowsPerGreen), 0, info);
}

ModuleStatus SimpleHfrDebayer::initialize(const CommonParam* common, const void* moduleParam)
{
    TALVO_PLEXA_TRY(attach(common, moduleParam));
    const auto& param = *static_cast<const DebayerModuleParam*>(moduleParam);
    TALVO_PLEXA_TRY(setLevels(param.black, param.white));
    width_ = common->srcDesc.plane[kGreenPlane].width;
    if (onDevice())
        TALVO_PLEXA_TRY(buildKernel("kernel_hfr_debayer"));
    // Changed last, so after a failed step `attach` still accepts another attempt.
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus SimpleHfrDebayer::setParam(const void* moduleParam)
{
    if (moduleParam)
        return ModuleStatus::InvalidState;
    rowsWritten_ = 0;
    state_ = ModuleState::Streaming;
    return ModuleStatus::Ok;
}

ModuleStatus SimpleHfrDebayer::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    // `dst` takes its end-of-frame flag from `src`, so the last stripe leads straight to idle and
    // a null source is never valid.
    if (!src || !acceptsCall(src, dst))
        return ModuleStatus::InvalidState;
    const uint32_t rows = src->getDataLines(kGreenPlane) * kRowsPerGreen;
    // Two stripes of 4 green rows land at rows 0 and 8, each 8 rows high.
    dst->setStripe(rowsWritten_, rows, src->isEndOfFrame());
    if (onDevice())
        TALVO_PLEXA_TRY(runKernel(queue, *src, *dst));
    else
        processHost(*src, *dst);
    // Counted only after success, so a failed call does not shift the next stripe.
    rowsWritten_ += rows;
    return advance(src, *dst);
}

ModuleStatus SimpleHfrDebayer::runKernel(cl_command_queue queue, const IVideoBuffer& src, const IVideoBuffer& dst) const
{
    // One work item per green sample, a quarter as many as the samples in the three output planes
    // would suggest is needed per pixel pair: 1920 columns by 4 rows give 7680 items for 8 output
    // rows.
    const uint32_t greens = src.getDataLines(kGreenPlane) * width_;
    const cl_int errors = setArguments(kernel_.kernel(), 0, planesOf(src), planesOf(dst), offsetsOf(src),
                                       offsetsOf(dst), width_, black_, white_, greens);
    return launch(queue, errors, greens, maxGroupSize_);
}

void SimpleHfrDebayer::processHost(const IVideoBuffer& src, const IVideoBuffer& dst) const
{
    const size_t rows = src.getDataLines(kGreenPlane);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const size_t columnsPerSample = p == kGreenPlane ? 1 : 2;
        const uint16_t* sample = src.hostData<uint16_t>(p);
        float* row = dst.hostData<float>(p);
        // Each pass fills one row and its copy, hence the step of two widths. `sample` runs on
        // without a jump, so source rows must be packed.
        for (size_t y = 0; y < rows; ++y, row += size_t{kRowsPerGreen} * width_) {
            // The bound keeps `fill_n` inside the row. At width 4, red takes two samples, at
            // columns 0 and 2, while green takes four.
            for (size_t x = 0; x + columnsPerSample <= width_; x += columnsPerSample)
                std::fill_n(row + x, columnsPerSample, norm(*sample++));
            std::copy_n(row, width_, row + width_);
        }
    }
}

ModuleStatus SimpleHfrDebayer::uninitialize()
{
    // A failed release returns here and leaves the state as it was.
    TALVO_PLEXA_TRY(releaseKernel());
    return ModuleBase::uninitialize();
}

} // namespace

ModulePtr createSimpleHfrDebayer()
{
    return makeModule<SimpleHfrDebayer>();
}

} // namespace talvo_plexa
