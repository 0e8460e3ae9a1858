/*
 * Turns each stripe of a plain mosaic into one stripe of float planes, with an OpenCL kernel or,
 * for the double-Bayer mosaic, a loop in host memory. `initialize` fixes the route and the kernel,
 * then `setParam` with null starts a frame. `process` queues each source in `held_` and converts
 * the oldest one once more than `delay` are waiting; calls without a source then empty the queue.
 * The state inherited from the module base decides which kind of call is accepted.
 */
#include "debayer/opencl/simple_debayer.h"

#include "debayer/opencl/kernel_arguments.h"
#include "debayer/opencl/simple_module.h"

#include <cstdio>
#include <vector>

namespace talvo_plexa {
namespace {

class SimpleDebayer final : public SimpleModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;

private:
    ModuleStatus prepareDevice(VideoFormat format);
    ModuleStatus runKernel(cl_command_queue queue, const IVideoBuffer& mosaic, const IVideoBuffer& dst) const;
    void runOnHost(const IVideoBuffer& mosaic, const IVideoBuffer& dst) const;

    SimpleDebayerParam param_;
    // Borrowed pointers: a source must stay alive and unchanged until the call that converts it,
    // up to `delay` calls after the one that passed it in.
    std::vector<const IVideoBuffer*> held_; ///< Oldest first.
};

ModuleStatus SimpleDebayer::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    if (!common || !moduleParam || !info)
        return ModuleStatus::InvalidParameter;
    const VideoBufferDesc& mosaic = common->srcDesc;
    return describe(describeDemosaiced(mosaic, mosaic.bufferType, 1, getRowsPerGreen(mosaic.format)),
                    static_cast<const SimpleDebayerParam*>(moduleParam)->delay, info);
}

ModuleStatus SimpleDebayer::initialize(const CommonParam* common, const void* moduleParam)
{
    TALVO_PLEXA_TRY(attach(common, moduleParam));
    param_ = *static_cast<const SimpleDebayerParam*>(moduleParam);
    TALVO_PLEXA_TRY(setLevels(param_.black, param_.white));
    // `prepareDevice` needs the resource that `attach` stored. The host loop writes one row per
    // green row, so it cannot serve the single-Bayer mosaic, where a green row stands for two.
    if (onDevice())
        TALVO_PLEXA_TRY(prepareDevice(common->srcDesc.format));
    else if (!param_.fullThreads || isSingleBayer(common->srcDesc))
        return ModuleStatus::InvalidParameter;
    // `process` pushes before it removes, so the queue peaks at one more than the delay.
    held_.reserve(size_t{param_.delay} + 1);
    state_ = ModuleState::Idle;
    return ModuleStatus::Ok;
}

ModuleStatus SimpleDebayer::prepareDevice(VideoFormat format)
{
    if (format == VideoFormat::DoubleBayerU16) {
        if (!param_.fullThreads)
            return ModuleStatus::InvalidParameter;
        TALVO_PLEXA_TRY(buildKernel("kernel_simple_debayer_double"));
    } else if (format == VideoFormat::SingleBayerU16) {
        std::fprintf(stderr, "==== kernel_simple_debayer_single, b_full_threads %d, local_work_size %d ====\n",
                     param_.fullThreads, static_cast<int>(param_.localWorkSize));
        TALVO_PLEXA_TRY(buildKernel("kernel_simple_debayer_single"));
    } else {
        return ModuleStatus::ClError;
    }
    // The limit is known only after `buildKernel` has queried it. A size of 0 passes and leaves
    // the choice to the runtime.
    return param_.localWorkSize > maxGroupSize_ ? ModuleStatus::InvalidParameter : ModuleStatus::Ok;
}

ModuleStatus SimpleDebayer::setParam(const void* moduleParam)
{
    if (moduleParam)
        return ModuleStatus::InvalidState;
    held_.clear();
    state_ = ModuleState::Streaming;
    return ModuleStatus::Ok;
}

// With a delay of 2 and stripes A, B, C, the first two calls write nothing and the third writes A.
// C ends the frame, so the state turns to draining, and two calls without a source write B and C.
ModuleStatus SimpleDebayer::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    if (!acceptsCall(src, dst))
        return ModuleStatus::InvalidState;
    if (src) {
        held_.push_back(src);
        if (held_.size() <= param_.delay)
            return holdBack(src, *dst);
    }
    // Can only be true without a source, since a call with one has just pushed it.
    if (held_.empty())
        return ModuleStatus::InvalidState;
    const IVideoBuffer& mosaic = *held_.front();
    held_.erase(held_.begin());

    // Must precede `runKernel`, which takes its height from the rows declared here. Eight green
    // rows of a single-Bayer stripe become 16.
    declareOutput(mosaic, getRowsPerGreen(mosaic.getFormat()), *dst);
    if (!fitTogether(mosaic, *dst) || mosaic.getBufferType() != bufferType_)
        return ModuleStatus::InvalidParameter;
    if (!hasDataInEveryPlane(mosaic))
        return ModuleStatus::InvalidState;
    if (onDevice())
        TALVO_PLEXA_TRY(runKernel(queue, mosaic, *dst));
    else
        runOnHost(mosaic, *dst);
    return advance(src, *dst);
}

ModuleStatus SimpleDebayer::runKernel(cl_command_queue queue, const IVideoBuffer& mosaic, const IVideoBuffer& dst) const
{
    const uint32_t width = mosaic.getPlaneWidth(kGreenPlane), height = dst.getDataLines(kGreenPlane);
    // For 1920 columns and 16 output rows this gives 30720 items, or 1920 with one per column.
    const uint32_t items = param_.fullThreads ? width * height : width;
    const uint32_t srcOffset = mosaic.getFormat() == VideoFormat::SingleBayerU16 ? mosaic.getStorageOffset(kGreenPlane)
                                                                                 : mosaic.storageUnits(kGreenPlane);
    // The order must match the kernel's parameters: planes take indices 0 to 5, and `items` comes
    // last at 12. It is the count before `launch` rounds it up.
    const cl_int errors = setArguments(kernel_.kernel(), 0, planesOf(mosaic), planesOf(dst), width, height, srcOffset,
                                       dst.storageUnits(kGreenPlane), black_, white_, items);
    return launch(queue, errors, items, param_.localWorkSize);
}

void SimpleDebayer::runOnHost(const IVideoBuffer& mosaic, const IVideoBuffer& dst) const
{
    const size_t width = mosaic.getPlaneWidth(kGreenPlane), height = mosaic.getDataLines(kGreenPlane);
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        for (size_t y = 0; y < height; ++y) {
            // Red and blue have half as many rows as green at the same width, so output rows 2 and
            // 3 both read their row 1. Rows are packed, with no padding between them.
            const uint16_t* row = mosaic.hostData<uint16_t>(p) + (p == kGreenPlane ? y : y / 2) * width;
            std::transform(row, row + width, dst.hostData<float>(p) + y * width,
                           [this](uint16_t x) { return norm(x); });
        }
    }
}

ModuleStatus SimpleDebayer::uninitialize()
{
    // Set before the release, so even a failed release leaves the module ready for `initialize`.
    state_ = ModuleState::Uninitialized;
    return releaseKernel();
}

} // namespace

ModulePtr createSimpleDebayer()
{
    return makeModule<SimpleDebayer>();
}

} // namespace talvo_plexa
