/*
 * Runs a frame of stripes through a crop or fixed-ratio resize, leaving the pixel work to virtual
 * back-end hooks. After initialize, setParam opens each frame, process takes the source stripes,
 * and calls without a source then drain the remaining rows. heldSource_ and outLines_ carry the
 * input and output positions between calls. A resize measures its due rows by the previous call's
 * stripe, so its output trails the input.
 */
#include "resize/fixed_resizer.h"

#include <utility>

namespace talvo_plexa {

using enum ModuleStatus;

ModuleStatus FixedResizer::checkParam(const ResizerParam& param, const VideoBufferDesc& input)
{
    if (param.proc_mode == 1 || param.proc_mode == 2)
        return fail(NotSupportedYet, "not supported mode yet");
    if (param.proc_mode != 0)
        return fail(InvalidParameter, "unknown parameter proc_mode = %d", static_cast<int>(param.proc_mode));
    if (param.proc_pattern == 0)
        return fail(NotSupportedYet, "not supported pattern yet");
    if (!knowsPattern(param.proc_pattern))
        return fail(InvalidParameter, "unknown parameter proc_pattern = %d", static_cast<int>(param.proc_pattern));
    if ((input.format != VideoFormat::RgbF32 && input.format != VideoFormat::RgbU16) || !hasEqualPlanes(input))
        return fail(InvalidParameter, "unsupported format");
    return Ok;
}

ModuleStatus FixedResizer::makeJob(const CommonParam* common, const void* moduleParam, std::optional<ResizeJob>& job)
{
    if (!common || !moduleParam)
        return fail(InvalidParameter, "module param or common param are NULL");
    const auto& param = *static_cast<const ResizerParam*>(moduleParam);
    const VideoBufferDesc& input = common->srcDesc;
    if (const ModuleStatus status = checkParam(param, input); status != Ok)
        return fail(status, "parameter error.");

    job.reset();
    const ResizePattern* pattern = findPattern(param.proc_pattern);
    // A number can be known without having a definition. The result is then Ok with an empty job,
    // which callers must test for.
    if (!pattern)
        return Ok;

    const uint32_t width = input.plane[0].width, height = input.plane[0].height;
    if (std::cmp_less(width, pattern->regionWidth) || std::cmp_less(height, pattern->regionHeight))
        return fail(InvalidParameter, "input %u x %u is smaller than the %d x %d that proc_pattern %u needs", width,
                    height, pattern->regionWidth, pattern->regionHeight, param.proc_pattern);
    // Only a resize of 16-bit samples reads the levels; for float input both may be left at 0.
    if (pattern->family && input.format == VideoFormat::RgbU16 && param.white == param.black)
        return fail(InvalidParameter, "white level %u must differ from the black level", param.white);

    job.emplace(*pattern, input, param);
    return Ok;
}

ModuleStatus FixedResizer::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    std::optional<ResizeJob> job;
    TALVO_PLEXA_TRY(makeJob(common, moduleParam, job));
    if (!info)
        return fail(InvalidParameter, "parameter error.");

    info->hostBytes = info->deviceBytes = 0;
    if (!job) {
        // Such a pattern fails later, before it has written anything.
        info->desc = common->srcDesc;
        info->heldInputBuffers = 0;
        return Ok;
    }

    const StripePlan plan = planStripes(*common, *job);
    const VideoFormat format = job->family ? VideoFormat::RgbF32 : job->srcFormat;
    // An 800-row picture with bars of 140 rows is declared as 1080 rows high.
    const auto desc =
        describeStripes(format, plan.bufferType, job->dstWidth, job->dstHeight + 2 * job->barRows, plan.rows);
    if (!desc)
        return fail(InvalidParameter, "parameter error.");
    info->desc = *desc;
    info->heldInputBuffers = plan.heldInputBuffers;
    return Ok;
}

ModuleStatus FixedResizer::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return fail(InvalidState, "Already initialized");
    TALVO_PLEXA_TRY(makeJob(common, moduleParam, job_));

    const auto& param = *static_cast<const ResizerParam*>(moduleParam);
    patternNumber_ = param.proc_pattern;
    // The state changes only after the back end is up; on failure, setParam and process keep
    // refusing calls.
    TALVO_PLEXA_TRY(initializeBackEnd(*common, param));
    state_ = ModuleState::Idle;
    return Ok;
}

ModuleStatus FixedResizer::setParam(const void* moduleParam)
{
    if (state_ == ModuleState::Uninitialized)
        return InvalidState;

    // process accepts source stripes only in this state, so each frame needs a setParam, which
    // also forgets the positions of an abandoned frame.
    state_ = ModuleState::Streaming;
    heldSource_ = {};
    outLines_ = 0;
    restartBackEnd();
    return moduleParam ? fail(InvalidParameter, "setParam errors") : Ok;
}

ModuleStatus FixedResizer::process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    // A null src asks for rows without new input, which is valid only while draining; a source
    // stripe is valid only while streaming.
    if (!dst || state_ != (src ? ModuleState::Streaming : ModuleState::Draining))
        return InvalidState;
    TALVO_PLEXA_TRY(checkRunnable());

    const SourceStripe current = receive(src);
    const bool inputComplete = current.endLine == job_->srcHeight;
    if (src && src->isEndOfFrame() && !inputComplete)
        return fail(InvalidState, "frame ended after %d of %d lines", current.endLine, job_->srcHeight);

    TALVO_PLEXA_TRY(job_->family ? processResize(queue, current, *dst) : processCrop(queue, *src, current, *dst));
    // Replaced only now, since processResize needed the previous stripe. It keeps plane addresses,
    // not samples, so a resize needs the source buffer to remain valid through the next call.
    heldSource_ = current;
    if (inputComplete)
        state_ = outLines_ == frameRows() ? ModuleState::Idle : ModuleState::Draining;
    return Ok;
}

SourceStripe FixedResizer::receive(const IVideoBuffer* src) const
{
    // Without a source the stripe is empty and starts where the input ended.
    SourceStripe stripe{.firstLine = heldSource_.endLine, .endLine = heldSource_.endLine};
    if (src) {
        // Lines past the frame are cut off: with 1072 of 1080 lines in, a stripe of 16 counts as
        // 8.
        stripe.endLine += static_cast<int>(std::min<uint32_t>(src->getDataLines(0), job_->srcHeight - stripe.endLine));
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            stripe.address[p] = src->getPlaneAddress(p);
            stripe.storageOffset[p] = src->getStorageOffset(p);
        }
    }
    return stripe;
}

ModuleStatus FixedResizer::processCrop(cl_command_queue queue, const IVideoBuffer& src, const SourceStripe& current,
                                       IVideoBuffer& dst)
{
    const int first = std::max(current.firstLine, job_->cropTop);
    const int end = std::min(current.endLine, job_->cropTop + job_->dstHeight);
    TALVO_PLEXA_TRY(declareStripe(dst, std::max(end - first, 0)));
    return end > first ? cropRows(queue, src, first - current.firstLine, dst) : Ok;
}

ModuleStatus FixedResizer::processResize(cl_command_queue queue, const SourceStripe& current, IVideoBuffer& dst)
{
    // With bars of 10 rows around a picture of 100, rows.first is -10 for the top bar, 0 for the
    // first picture row and 100 for the lower bar, after which outLines_ stands at 120.
    RowRange rows{.first = outLines_ - job_->barRows};
    if (heldSource_.endLine == 0 || rows.first >= job_->dstHeight) {
        // Calls after the lower bar, as for source lines below the resized region, get an empty
        // stripe.
        const bool barIsDue = outLines_ == 0 || rows.first == job_->dstHeight;
        const int barRows = barIsDue ? job_->barRows : 0;
        TALVO_PLEXA_TRY(declareStripe(dst, barRows));
        return barRows > 0 ? clearRows(queue, dst) : Ok;
    }

    // Stops at the first row not yet due, so rows come out in order without gaps.
    while (rows.first + rows.count < job_->dstHeight && isDue(rows.first + rows.count, heldSource_))
        ++rows.count;
    TALVO_PLEXA_TRY(declareStripe(dst, rows.count));
    return resizeRows(queue, heldSource_, current, rows, dst);
}

ModuleStatus FixedResizer::declareStripe(IVideoBuffer& dst, int rows)
{
    if (!dst.canHoldStripe(outLines_, rows))
        return fail(InvalidState, "%d rows do not fit the output stripe", rows);
    // The test for the frame's last row needs the position before this stripe, so outLines_
    // advances afterwards. An empty stripe never passes it.
    dst.setStripe(outLines_, rows, rows > 0 && outLines_ + rows == frameRows());
    outLines_ += rows;
    return Ok;
}

} // namespace talvo_plexa
