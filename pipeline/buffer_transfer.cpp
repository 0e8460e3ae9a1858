/*
 * Moves the planes of a stripe between host memory and OpenCL buffers, or from an OpenCL buffer
 * into an image. initialize checks the pair of buffer types and stores it; process then enqueues
 * one command for each plane that has data and does not wait for it. After an upload or download,
 * the event of plane 0 is left on the host buffer, and with overlap on the device buffer too, for
 * whoever uses the memory next. Metal pairs pass the type check, but process refuses them.
 */
#include "pipeline/buffer_transfer.h"

#include "opencl/profiler.h"

namespace talvo_plexa {
namespace {

using enum ModuleStatus;

// One side of each pair is a plain device buffer: an image is never filled from the host directly,
// nor read back. Two equal types are refused as well.
bool isAllowed(BufferType from, BufferType to)
{
    using enum BufferType;
    switch (from) {
    case Host: return to == ClBuffer || to == MetalBuffer;
    case ClBuffer: return to == Host || to == ClImage;
    case MetalBuffer: return to == Host || to == MetalTexture;
    default: return false;
    }
}

class BufferTransfer final : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void*, ModuleOutputInfo* info) override
    {
        if (!common || !info)
            return error_.invalidParameter(InvalidParameter, 68);
        TALVO_PLEXA_TRY(checkTypes(*common));
        info->desc = common->srcDesc;
        info->desc.bufferType = common->dstBufferType;
        info->heldInputBuffers = 0;
        info->hostBytes = info->deviceBytes = 0;
        return Ok;
    }

    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override
    {
        if (!common)
            return error_.invalidParameter(InvalidParameter, 88);
        if (!moduleParam)
            return error_.invalidParameter(InvalidParameter, 94);
        TALVO_PLEXA_TRY(checkTypes(*common));
        from_ = common->srcDesc.bufferType;
        to_ = common->dstBufferType;
        // The OpenCL resource is optional here; without it nothing is profiled. The pointer is
        // borrowed, so the profiler must outlive this module.
        profiler_ = common->clResource ? common->clResource->profiler : nullptr;
        overlap_ = static_cast<const BufferTransferParam*>(moduleParam)->overlap;
        state_ = ModuleState::Idle;
        return Ok;
    }

    ModuleStatus setParam(const void*) override
    {
        state_ = ModuleState::Streaming;
        return Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        if (!src || !dst)
            return error_.invalidParameter(InvalidState, 133);
        if (isMetal(from_) || isMetal(to_))
            return metalNotSupported();

        // Plane 0 goes last, so that in an in-order queue its event covers the others.
        for (uint32_t p = kMaxPlanes; p-- > 0;) {
            // Set even when it is 0, so that a reused buffer does not keep the size of an earlier
            // stripe.
            dst->setDataSize(p, src->getDataSize(p));
            if (src->getDataSize(p) == 0)
                continue;
            dst->setDataOffset(p, src->getDataOffset(p));
            TALVO_PLEXA_TRY(to_ == BufferType::ClImage ? copyToImage(queue, *src, *dst, p)
                                                       : transfer(queue, *src, *dst, p));
        }
        dst->setEndOfFrame(src->isEndOfFrame());
        // The end of a frame returns the module to Idle; setParam makes it Streaming again for the
        // next one.
        state_ = src->isEndOfFrame() ? ModuleState::Idle : ModuleState::Streaming;
        return Ok;
    }

private:
    ModuleStatus checkTypes(const CommonParam& common)
    {
        return isAllowed(common.srcDesc.bufferType, common.dstBufferType)
                   ? Ok
                   : error_.invalidParameter(InvalidParameter, 57);
    }

    /// Uploads or downloads one plane without blocking. The host side always gets the event, to wait for before it
    /// touches the memory; the device side needs it only when it works in another queue.
    ModuleStatus transfer(cl_command_queue queue, IVideoBuffer& src, IVideoBuffer& dst, uint32_t plane)
    {
        // The direction only decides which buffer plays which part; the command below is written
        // once for both, in terms of host and device.
        const bool download = to_ == BufferType::Host;
        IVideoBuffer& host = download ? dst : src;
        IVideoBuffer& device = download ? src : dst;

        ClEvent event;
        // Takes either entry point, as read and write have the same parameter order. The wait list
        // is empty because the buffer managers have already waited for, or queued a wait on, the
        // events of both buffers. Without a profiler only plane 0 asks for an event.
        const auto enqueue = [&](auto call) {
            return call(queue, device.clMemory(plane), CL_FALSE, device.getStorageOffset(plane), src.getDataSize(plane),
                        host.hostData(plane), 0, nullptr, plane == 0 || profiler_ ? event.receive() : nullptr);
        };
        if (const cl_int code = download ? enqueue(cl().clEnqueueReadBuffer) : enqueue(cl().clEnqueueWriteBuffer))
            return fail(InvalidState, "Failed to clEnqueue%sBuffer() : %d", download ? "Read" : "Write", code);

        if (profiler_) {
            // record takes over a reference, while `event` still needs its own for the buffers
            // below, or to release on return for planes other than 0.
            TALVO_PLEXA_TRY(retain(event));
            profiler_->record(download ? "read" : "write", event.get());
        }
        if (plane != 0)
            return Ok;
        // Each holder needs its own reference. With profiler and overlap, plane 0 ends with three:
        // two retained, for the profiler and the device buffer, and the original, which goes to
        // the host buffer.
        if (overlap_) {
            TALVO_PLEXA_TRY(retain(event));
            replaceEvent(device, event.get());
        }
        replaceEvent(host, event.detach());
        // The other queue waits for this event, and OpenCL requires a flush before an event is
        // waited for in a different queue; otherwise the command might never be submitted and the
        // wait never end.
        if (const cl_int code = overlap_ ? cl().clFlush(queue) : CL_SUCCESS)
            return fail(InvalidState, "Failed to clFlush() : %d", code);
        return Ok;
    }

    ModuleStatus retain(const ClEvent& event)
    {
        const cl_int code = cl().clRetainEvent(event.get());
        return code == CL_SUCCESS ? Ok : fail(InvalidState, "Failed to clRetainEvent() : %d", code);
    }

    static void replaceEvent(IVideoBuffer& buffer, cl_event event)
    {
        // Takes over the reference that the buffer held and releases it on return, after the new
        // event is in place. The buffer in turn takes over the reference passed in.
        const ClEvent superseded(*buffer.getEventPtr());
        buffer.setEvent(event);
    }

    // Creates no event, so these copies do not appear in the profile and the events of both
    // buffers stay as they were.
    ModuleStatus copyToImage(cl_command_queue queue, IVideoBuffer& src, IVideoBuffer& dst, uint32_t plane)
    {
        const uint32_t width = dst.getPlaneWidth(plane);
        const uint32_t stride = dst.lineBytes(plane);
        // Also keeps the divisions below from dividing by zero.
        if (stride == 0)
            return fail(InvalidState, "other than raster data cannot be converted to CL image");
        // An image is addressed in rows, not bytes, so the data must start on a row and fill whole
        // ones; a remainder would be lost in the divisions below.
        if (dst.getStorageOffset(plane) % stride != 0)
            return fail(InvalidState, "dst_offset is not multiple of stride %d for width %d", stride, width);
        if (src.getDataSize(plane) % stride != 0)
            return fail(InvalidState, "data_size is not multiple of stride %d for width %d", stride, width);

        // With a stride of 7680, a storage offset of 15360 starts at row 2, and 76800 bytes of
        // data cover 10 rows. The width counts pixels, and a 2D image needs a depth of 1.
        const size_t origin[] = {0, dst.getStorageOffset(plane) / stride, 0};
        const size_t region[] = {width, src.getDataSize(plane) / stride, 1};
        if (const cl_int code =
                cl().clEnqueueCopyBufferToImage(queue, src.clMemory(plane), dst.clMemory(plane),
                                                src.getStorageOffset(plane), origin, region, 0, nullptr, nullptr))
            return fail(InvalidState, "Failed to clEnqueueCopyBufferToImage() : %d", code);
        return Ok;
    }

    BufferType from_ = BufferType::Host;
    BufferType to_ = BufferType::Host;
    ClProfiler* profiler_ = nullptr;
    bool overlap_ = false;
};

} // namespace

ModulePtr createBufferTransfer()
{
    return makeModule<BufferTransfer>();
}

} // namespace talvo_plexa
