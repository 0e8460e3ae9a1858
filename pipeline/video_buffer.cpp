/*
 * Translates between rows and the byte positions stored per plane, and tests both against the
 * frame's height and the plane's memory. Everything hangs on a plane's line bytes, which are 0 for
 * a format without rows.
 */
#include "pipeline/video_buffer.h"

namespace talvo_plexa {

void IVideoBuffer::setStripe(uint32_t firstRow, uint32_t rows, bool endOfFrame)
{
    // Planes that the format lacks get a line of 0, so that their offset and size return to the
    // zeros that `isValid` demands of them.
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const uint32_t line = p < getPlaneCount(getFormat()) ? lineBytes(p) : 0;
        setDataOffset(p, firstRow * line);
        setDataSize(p, rows * line);
    }
    setEndOfFrame(endOfFrame);
}

bool IVideoBuffer::canHoldStripe(uint32_t firstRow, uint32_t rows) const
{
    for (uint32_t p = 0; p < getPlaneCount(getFormat()); ++p) {
        if (uint64_t{firstRow} + rows > getPlaneHeight(p) || uint64_t{rows} * lineBytes(p) > getPlaneSize(p))
            return false;
    }
    return true;
}

bool FixedVideoBuffer::showWindow(const IVideoBuffer& source, uint32_t row, uint32_t column)
{
    if (!lendsRows)
        return false;
    for (uint32_t p = 0; p < getPlaneCount(getFormat()); ++p) {
        pitch[p] = source.getRowPitch(p);
        // Column 5 of RgbF32 lies 20 bytes into a row, so row 2 with a pitch of 400 gives 820. A
        // column inside a multi-pixel unit rounds up to the next unit.
        const uint64_t offset = uint64_t{row} * pitch[p] + getPlaneBytes(getFormat(), column, 1, p);
        planes[p].address = source.hostData(p) + offset;
    }
    return true;
}

bool VideoBuffer::isValid() const
{
    if (desc.format == VideoFormat::None || desc.format == VideoFormat::Unknown)
        return desc.format == VideoFormat::None;

    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        const Plane& plane = planes[p];
        const uint32_t size = desc.plane[p].size;
        if (p >= getPlaneCount(desc.format)) {
            if (size != 0 || plane.address || plane.dataSize != 0 || getStorageOffset(p) != 0)
                return false;
            continue;
        }
        if (size == 0 || !plane.address || size < plane.dataSize || size < getStorageOffset(p))
            return false;
        const uint64_t line = lineBytes(p);
        const uint64_t dataEnd = uint64_t{plane.dataOffset} + plane.dataSize;
        // A bitstream has a line of 0 and skips the row checks, which would otherwise divide by
        // zero.
        if (line != 0 && (plane.dataSize % line != 0 || dataEnd > line * desc.plane[p].height))
            return false;
    }
    return true;
}

} // namespace talvo_plexa
