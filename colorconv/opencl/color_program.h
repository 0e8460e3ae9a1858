// Assembles the OpenCL colour program for one pair of pixel formats.
#pragma once

#include "colorconv/color_conv_param.h"

#include <string>

namespace talvo_plexa {

/// All that the program's text depends on.
struct ColorProgram {
    static constexpr const char* kKernelName = "kernel_color_conv";

    ColorConvKind kind = ColorConvKind::Development;
    VideoFormat input = VideoFormat::None;
    VideoFormat output = VideoFormat::None;
    uint32_t pixelsPerItem = 1; ///< 1, 4 or 12.

    static ColorProgram choose(ColorConvKind kind, VideoFormat input, const ColorConvParamBase& block);

    /// For a format that the device cannot read or write, a text that does not build.
    std::string assemble() const;

    bool operator==(const ColorProgram&) const = default;
};

} // namespace talvo_plexa
