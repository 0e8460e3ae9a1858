// The pixel formats that the public interface's two format enumerations stand for.
#pragma once

#include "pipeline/video_format.h"
#include "talvo_plexa.h"

namespace talvo_plexa {

// Planar 16-bit output and unknown codes both end in the default. The mapping therefore never
// fails, but its result cannot show whether the code was valid; that has to be checked on the code
// itself.
constexpr VideoFormat toVideoFormat(OUTPUT_FORMAT format)
{
    switch (format) {
    case OUTPUT_FORMAT_RGB_U16_PACKED: return VideoFormat::RgbU16Packed;
    case OUTPUT_FORMAT_RGBA_U16_PACKED: return VideoFormat::RgbaU16Packed;
    case OUTPUT_FORMAT_RGB_F32_PLANAR: return VideoFormat::RgbF32;
    default: return VideoFormat::RgbU16;
    }
}

// Here the default is RgbF32, not RgbU16 as for OUTPUT_FORMAT, so the same unknown number gives
// different formats in the two overloads. A new COLOR_FORMAT without a case would silently be
// treated as float RGB.
constexpr VideoFormat toVideoFormat(COLOR_FORMAT format)
{
    switch (format) {
    case COLOR_FORMAT_RGB_U16: return VideoFormat::RgbU16;
    case COLOR_FORMAT_RGBA_U8: return VideoFormat::Rgba8;
    case COLOR_FORMAT_RGB_F16: return VideoFormat::RgbF16;
    case COLOR_FORMAT_BGRA_F32: return VideoFormat::BgraF32;
    case COLOR_FORMAT_BGRA_U8: return VideoFormat::Bgra8;
    case COLOR_FORMAT_YUV444_U16: return VideoFormat::Yuv444U16;
    case COLOR_FORMAT_R210: return VideoFormat::R210;
    case COLOR_FORMAT_V210: return VideoFormat::V210;
    case COLOR_FORMAT_YUV422_U16: return VideoFormat::Yuv422U16;
    case COLOR_FORMAT_AYUV_U16: return VideoFormat::Ayuv16;
    case COLOR_FORMAT_R10K: return VideoFormat::R10k;
    case COLOR_FORMAT_ARGB_U16: return VideoFormat::Argb16;
    case COLOR_FORMAT_YUV422_U16_SEMIPLANAR: return VideoFormat::Yuv422U16SemiPlanar;
    default: return VideoFormat::RgbF32;
    }
}

} // namespace talvo_plexa
