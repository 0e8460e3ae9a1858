// The stripe that travels between two modules.
//
// Three positions, all in bytes, say where a plane's data is:
//   data size       how much of it this buffer holds;
//   data offset     where it belongs in the frame's plane;
//   storage offset  where it starts in the plane's memory.
#pragma once

#include "opencl/api.h"
#include "pipeline/video_format.h"

#include <cstddef>

namespace talvo_plexa {

/// All that a module sees of a buffer. Buffer managers own them; plane indices are not checked.
class IVideoBuffer {
public:
    virtual ~IVideoBuffer() = default;

    virtual VideoFormat getFormat() const = 0;
    virtual BufferType getBufferType() const = 0;
    virtual uint32_t getPlaneSize(uint32_t plane) const = 0;
    virtual uint32_t getPlaneWidth(uint32_t plane) const = 0;
    virtual uint32_t getPlaneHeight(uint32_t plane) const = 0;
    virtual void getDescriptor(VideoBufferDesc* out) const = 0;
    virtual uint32_t getDataSize(uint32_t plane) const = 0;
    virtual uint32_t getDataLines(uint32_t plane) const = 0;
    /// A host address or a `cl_mem`, by the buffer type.
    virtual void* getPlaneAddress(uint32_t plane) const = 0;
    virtual uint32_t getStorageOffset(uint32_t plane) const = 0;
    /// False when the data always starts at the beginning of the plane's memory.
    virtual bool isFrameLayout() const = 0;
    virtual uint32_t getDataOffset(uint32_t plane) const = 0;
    virtual uint32_t getDataLineOffset(uint32_t plane) const = 0;
    /// The command that the buffer's next user must wait for, or null.
    virtual cl_event* getEventPtr() = 0;
    /// Takes over one reference; an earlier event is not released.
    virtual void setEvent(cl_event event) = 0;
    virtual void setAux0(uint64_t value) = 0;
    virtual void setAux1(uint64_t value) = 0;
    virtual bool isEndOfFrame() const = 0;
    virtual bool isValid() const = 0;
    virtual void setDataSize(uint32_t plane, uint32_t bytes) = 0;
    /// In a window onto the caller's memory this moves the storage offset too: set it before taking addresses.
    virtual void setDataOffset(uint32_t plane, uint32_t bytes) = 0;
    virtual void setEndOfFrame(bool endOfFrame) = 0;

    uint32_t lineBytes(uint32_t plane) const { return getLineBytes(getFormat(), getPlaneWidth(plane), plane); }

    /// Bytes from one row of a host plane to the next: `lineBytes`, but in a window onto a wider stripe.
    virtual uint32_t getRowPitch(uint32_t plane) const { return lineBytes(plane); }

    /// A window (`BufferManagerType::View`) shows the host stripe `source` from its data row `row` and its column
    /// `column` on, in the same format, and answers true. Any other buffer has memory of its own for the caller to
    /// fill.
    virtual bool showWindow(const IVideoBuffer& /*source*/, uint32_t /*row*/, uint32_t /*column*/) { return false; }

    /// The first sample of a host buffer's data.
    template <class Sample = std::byte>
    Sample* hostData(uint32_t plane) const
    {
        return reinterpret_cast<Sample*>(static_cast<std::byte*>(getPlaneAddress(plane)) + getStorageOffset(plane));
    }

    /// The same for every plane of a three-plane format.
    template <class Sample>
    PerPlane<Sample*> hostPlanes() const
    {
        return {hostData<Sample>(0), hostData<Sample>(1), hostData<Sample>(2)};
    }

    /// The storage offset in the units that kernels count in.
    uint32_t storageUnits(uint32_t plane) const { return getStorageOffset(plane) / getUnitBytes(getFormat(), plane); }
    uint32_t storageRows(uint32_t plane) const { return getStorageOffset(plane) / lineBytes(plane); }

    /// The memory object of an OpenCL buffer or image; its data starts at the storage offset.
    cl_mem clMemory(uint32_t plane) const { return static_cast<cl_mem>(getPlaneAddress(plane)); }

    /// Declares that every plane of the format holds `rows` rows, from frame row `firstRow` on. A destination must
    /// always be declared, with 0 rows if nothing was written: a window onto the caller's memory arrives full.
    void setStripe(uint32_t firstRow, uint32_t rows, bool endOfFrame);

    /// Whether `rows` rows from frame row `firstRow` on fit both the frame and this buffer's memory.
    bool canHoldStripe(uint32_t firstRow, uint32_t rows) const;
};

/// What both kinds of buffer share. The fields are their manager's.
class VideoBuffer : public IVideoBuffer {
public:
    struct Plane {
        void* address = nullptr;
        uint32_t dataSize = 0;
        uint32_t dataOffset = 0;
    };

    VideoFormat getFormat() const final { return desc.format; }
    BufferType getBufferType() const final { return desc.bufferType; }
    uint32_t getPlaneSize(uint32_t p) const final { return desc.plane[p].size; }
    uint32_t getPlaneWidth(uint32_t p) const final { return desc.plane[p].width; }
    uint32_t getPlaneHeight(uint32_t p) const final { return desc.plane[p].height; }
    void getDescriptor(VideoBufferDesc* out) const final { *out = desc; }
    uint32_t getDataSize(uint32_t p) const final { return planes[p].dataSize; }
    uint32_t getDataLines(uint32_t p) const final { return toLines(planes[p].dataSize, p); }
    void* getPlaneAddress(uint32_t p) const final { return planes[p].address; }
    uint32_t getDataOffset(uint32_t p) const final { return planes[p].dataOffset; }
    uint32_t getDataLineOffset(uint32_t p) const final { return toLines(planes[p].dataOffset, p); }
    cl_event* getEventPtr() final { return &event; }
    void setEvent(cl_event newEvent) final { event = newEvent; }
    void setAux0(uint64_t value) final { aux0 = value; }
    void setAux1(uint64_t value) final { aux1 = value; }
    bool isEndOfFrame() const final { return endOfFrame; }
    bool isValid() const final;
    void setDataSize(uint32_t p, uint32_t bytes) final { planes[p].dataSize = bytes; }
    void setDataOffset(uint32_t p, uint32_t bytes) final { planes[p].dataOffset = bytes; }
    void setEndOfFrame(bool mark) final { endOfFrame = mark; }

    VideoBufferDesc desc;
    PerPlane<Plane> planes{};
    bool endOfFrame = false;
    cl_event event = nullptr;
    uint64_t aux0 = 0; ///< Reserved for Metal, as is `aux1`.
    uint64_t aux1 = 0;

private:
    uint32_t toLines(uint32_t bytes, uint32_t p) const
    {
        return linesFromBytes(desc.format, bytes, p, desc.plane[p].width);
    }
};

/// A stripe in memory of its own, a window onto a whole frame, or a window onto another buffer's stripe.
class FixedVideoBuffer final : public VideoBuffer {
public:
    uint32_t getStorageOffset(uint32_t p) const override { return stripeLocal ? 0 : planes[p].dataOffset; }
    bool isFrameLayout() const override { return !stripeLocal; }
    uint32_t getRowPitch(uint32_t p) const override { return lendsRows ? pitch[p] : lineBytes(p); }
    bool showWindow(const IVideoBuffer& source, uint32_t row, uint32_t column) override;

    bool stripeLocal = false;
    bool lendsRows = false; ///< Shows another buffer's rows, and has no memory of its own.
    PerPlane<uint32_t> pitch{};
};

/// A stripe somewhere in a larger allocation, with readable rows above and below it.
class MarginVideoBuffer final : public VideoBuffer {
public:
    uint32_t getStorageOffset(uint32_t p) const override { return storageOffset[p]; }
    bool isFrameLayout() const override { return true; }

    PerPlane<uint32_t> storageOffset{};
};

} // namespace talvo_plexa
