#pragma once

#include "pipeline/video_buffer.h"

#include <vector>

namespace talvo_plexa {

/// A first-in first-out queue of buffers that allocates only in `reserve`.
class BufferQueue {
public:
    /// Empties the queue and makes room for `capacity` buffers.
    void reserve(size_t capacity)
    {
        buffers_.clear();
        buffers_.reserve(capacity);
    }

    uint32_t size() const { return static_cast<uint32_t>(buffers_.size()); }
    bool empty() const { return buffers_.empty(); }
    bool startsWith(const IVideoBuffer* buffer) const { return !empty() && buffers_.front() == buffer; }
    IVideoBuffer& operator[](size_t position) const { return *buffers_[position]; }
    IVideoBuffer& front() const { return *buffers_.front(); }

    void push(IVideoBuffer& buffer) { buffers_.push_back(&buffer); }
    IVideoBuffer& pop()
    {
        IVideoBuffer& oldest = front();
        buffers_.erase(buffers_.begin());
        return oldest;
    }
    void clear() { buffers_.clear(); }

private:
    std::vector<IVideoBuffer*> buffers_;
};

} // namespace talvo_plexa
