#pragma once

#include "pipeline/buffer_manager.h"
#include "pipeline/buffer_queue.h"

namespace talvo_plexa {

/// What all buffer managers share: the two queues, and the events that order producer and consumer.
class BufferManagerBase : public IBufferManager {
public:
    ModuleStatus getSrcBufferSized(cl_command_queue queue, IVideoBuffer** out, const uint32_t sizes[kMaxPlanes]) final;
    const char* getErrorMessage() const final { return error_.c_str(); }

protected:
    /// `misuse` is the status with which this kind of manager answers a wrong argument.
    explicit BufferManagerBase(ModuleStatus misuse) : misuse_(misuse) {}

    ModuleStatus refuse(int line) { return error_.invalidParameter(misuse_, line); }

    /// Adds up planes into the host or the device count; fails for a plane that offsets of 32 bits cannot address, or
    /// an image larger than the device takes.
    ModuleStatus countMemory(const BufferManagerParam& param, const PerPlane<uint64_t>& planeBytes, uint32_t copies,
                             MemorySize& out);

    /// Keeps `param`, and queues all of `buffers` as free. They must stay where they are until `dropBuffers`.
    template <class Buffers>
    void adopt(const BufferManagerParam& param, Buffers& buffers)
    {
        param_ = param;
        free_.reserve(buffers.size());
        filled_.reserve(buffers.size());
        for (IVideoBuffer& buffer : buffers)
            free_.push(buffer);
    }
    void dropBuffers();

    /// Free buffers beyond the `reserved` that the consumer still reads.
    uint32_t countFree(uint32_t reserved) const;
    /// Filled buffers on offer, when `needed` must be filled before the first is taken. The frame's end lifts that.
    uint32_t countFilled(uint32_t needed) const;

    /// Waits for the buffer's event, if it has one, and releases it.
    ModuleStatus waitForEvent(cl_command_queue queue, IVideoBuffer& buffer);
    ModuleStatus releaseEvent(IVideoBuffer& buffer);
    /// Gives `buffer` an event that completes after all that `queue` holds. Without a queue it does nothing.
    ModuleStatus mark(cl_command_queue queue, IVideoBuffer& buffer, int lineIfMarked);

    /// Moves the producer's buffer to the filled queue.
    void passToConsumer();
    /// Moves the consumer's buffer to the free queue; the end of the frame also ends every event.
    ModuleStatus passToProducer();
    /// After a release that frees a reserved buffer for the producer, marks that buffer with the consumer's `queue`.
    ModuleStatus markFreedBuffer(cl_command_queue queue, uint32_t reserved, int lineIfNoneFree, int lineIfMarked);
    /// Frees the stripes and the events that a failed frame left behind.
    ModuleStatus drain();

    BufferManagerParam param_;
    BufferQueue free_, filled_;
    bool frameComplete_ = false; ///< The end-of-frame stripe is in the filled queue.
    ErrorText error_;

private:
    ModuleStatus releaseAllEvents();

    const ModuleStatus misuse_;
};

} // namespace talvo_plexa
