#pragma once

#include "pipeline/video_format.h"

namespace talvo_plexa {

/// The highest level that a format of integer samples accepts; 0 for any other format.
constexpr uint32_t getFormatMaxValue(VideoFormat format)
{
    using enum VideoFormat;
    switch (format) {
    case Rgba8:
    case Bgra8: return 255;
    case R210:
    case V210:
    case R10k: return 1023;
    case RgbF32:
    case RgbF16:
    case RgbaF32:
    case BgraF32: return 0;
    default: return getFormatPixelsPerGroup(format) != 0 ? 65535 : 0;
    }
}

constexpr bool isIntegerFormat(VideoFormat format)
{
    return getFormatMaxValue(format) != 0;
}

} // namespace talvo_plexa
