/*
 * Reports memory use and the layout of the output planes to the caller. fillAttribute() produces
 * the newer structure, and convertAttribute() derives the older one from it, which states bytes
 * per pixel instead of plane sizes. Both work on a local copy and assign it last, so a failure
 * leaves the caller's structure unchanged.
 */
#include "control/attribute.h"

namespace talvo_plexa {

int fillAttribute(PlexaAttribute2& attribute, const MemorySize& memory, const VideoBufferDesc& output,
                  const IntRect& placement, ErrorText& error)
{
    // The last row or column is inclusive: 100 rows from 10 end at 109. The 1.0 moves the sum to
    // double, where two 32-bit values cannot overflow before the result is limited.
    const auto last = [](int32_t first, int32_t count) { return saturateToInt(first - 1.0 + count); };
    const PictureArea area{placement.y, last(placement.y, placement.height), placement.x,
                           last(placement.x, placement.width)};

    // Members not named here start at zero, so planes that the format lacks keep a size of 0, by
    // which convertAttribute() skips them.
    PlexaAttribute2 filled{memory.hostBytes, memory.deviceBytes, memory.deviceBytes};
    for (uint32_t p = 0; p < getPlaneCount(output.format); ++p) {
        const PlaneDesc& plane = output.plane[p];
        const uint64_t size = getPlaneBytes(output.format, plane.width, plane.height, p);
        // The size is computed in 64 bits and checked before it is narrowed to the 32-bit field.
        if (size > UINT32_MAX)
            return error.fail(RESULT_INVALID_PARAMETER, "Output plane %u is too large", p);
        filled.width[p] = plane.width;
        filled.height[p] = plane.height;
        filled.picture_area[p] = area;
        filled.size[p] = static_cast<uint32_t>(size);
    }
    attribute = filled;
    return RESULT_OK;
}

int convertAttribute(const PlexaAttribute2& attribute, PlexaAttribute& old, ErrorText& error)
{
    PlexaAttribute converted{attribute.host_memory_usage, attribute.gpu_memory_usage, attribute.gpu_memory_usage2};
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
        converted.width[p] = attribute.width[p];
        converted.height[p] = attribute.height[p];
        if (attribute.size[p] == 0)
            continue;
        const uint64_t pixels = uint64_t{attribute.width[p]} * attribute.height[p];
        // Only whole bytes per pixel can be expressed. At 1920 by 1080, 16588800 bytes give 8, but
        // 5529600 bytes leave a remainder and are refused.
        if (attribute.size[p] % pixels != 0)
            return error.fail(RESULT_INVALID_PARAMETER,
                              "PlexaAttribute not available for this format. Use PlexaAttribute2 instead.");
        converted.bytes_per_pixel[p] = static_cast<uint32_t>(attribute.size[p] / pixels);
    }
    old = converted;
    return RESULT_OK;
}

} // namespace talvo_plexa
