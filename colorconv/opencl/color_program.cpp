#include "colorconv/opencl/color_program.h"

#include "kernels/color_conv.cl.h"
#include "kernels/common_cl_cpp.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace talvo_plexa {
namespace {

/// How the kernel reaches the planes of one format.
struct Fragment {
    VideoFormat format;
    const char* function;         ///< In color_formats.cl.
    PerPlane<const char*> planes; ///< The kernel's parameters, without their address space.
};

using enum VideoFormat;

constexpr Fragment kOnePixelReaders[] = {
    {RgbF32, "read_rgb_f32_aos", {"float* inputR", "float* inputG", "float* inputB"}},
    {RgbU16, "read_rgb_u16_aos", {"ushort* inputR", "ushort* inputG", "ushort* inputB"}},
};

constexpr Fragment kGroupReaders[] = {
    {RgbF32, "read_rgb_f32", {"float4* inputR", "float4* inputG", "float4* inputB"}},
    {RgbU16, "read_rgb_u16", {"ushort4* inputR", "ushort4* inputG", "ushort4* inputB"}},
    {Yuv422U16, "read_yuv422", {"ushort4* inputY", "ushort2* inputU", "ushort2* inputV"}},
    {Yuv422U16SemiPlanar, "read_yuv422_semi_planar", {"ushort4* inputY", "ushort4* inputU", "ushort4* inputV"}},
    {V210, "read_v210", {"uint4* inputYUV"}},
    {Ayuv16, "read_ayuv16", {"ushort4* inputYUV"}},
    {R10k, "read_r10k", {"uint4* inputRGB"}},
    {Argb16, "read_argb16", {"uint4* inputRGB"}},
};

constexpr Fragment kOnePixelWriters[] = {
    {RgbF32, "write_rgb_f32_aos", {"float* outputR", "float* outputG", "float* outputB"}},
    {RgbF16, "write_rgb_f16_aos", {"half* outputR", "half* outputG", "half* outputB"}},
    {RgbU16, "write_rgb_u16_aos", {"ushort* outputR", "ushort* outputG", "ushort* outputB"}},
    {RgbU16Packed, "write_rgb_u16_packed_aos", {"ushort* outputRGB"}},
    {RgbaU16Packed, "write_rgba_u16_aos", {"ushort4* outputRGBA"}},
    {Rgba8, "write_rgba8_aos", {"uchar4* outputRGBA"}},
    {Bgra8, "write_bgra8_aos", {"uchar4* outputBGRA"}},
    {BgraF32, "write_bgra_f32_aos", {"float4* outputBGRA"}},
};

constexpr Fragment kGroupWriters[] = {
    {RgbF32, "write_rgb_f32", {"float4* outputR", "float4* outputG", "float4* outputB"}},
    {RgbF16, "write_rgb_f16", {"half* outputR", "half* outputG", "half* outputB"}},
    {RgbU16, "write_rgb_u16", {"ushort4* outputR", "ushort4* outputG", "ushort4* outputB"}},
    {RgbU16Packed, "write_rgb_u16_packed", {"ushort4* outputRGB"}},
    {RgbaU16Packed, "write_rgba_u16", {"ushort16* outputRGBA"}},
    {Rgba8, "write_rgba8", {"uchar16* outputRGBA"}},
    {Bgra8, "write_bgra8", {"uchar16* outputBGRA"}},
    {BgraF32, "write_bgra_f32", {"float16* outputBGRA"}},
    {Yuv444U16, "write_yuv444", {"ushort4* outputY", "ushort4* outputU", "ushort4* outputV"}},
    {Yuv422U16, "write_yuv422", {"ushort4* outputY", "ushort2* outputU", "ushort2* outputV"}},
    {R210, "write_r210", {"uint4* outputRGB"}},
    {V210, "write_v210", {"uint4* outputYUV"}},
};

const Fragment* findFragment(std::span<const Fragment> fragments, VideoFormat format)
{
    const auto found = std::ranges::find(fragments, format, &Fragment::format);
    return found != fragments.end() ? &*found : nullptr;
}

std::string declarePlanes(const Fragment& fragment, std::string_view qualifiers)
{
    std::string list;
    for (uint32_t p = 0; p < getPlaneCount(fragment.format); ++p)
        list.append(p == 0 ? "" : ", ").append(qualifiers).append(fragment.planes[p]);
    return list;
}

/// "function(pixels, planes..., trailingArguments)"
std::string call(const Fragment& fragment, std::string_view pixels, std::string_view trailingArguments)
{
    std::string text = std::string(fragment.function).append("(").append(pixels);
    for (uint32_t p = 0; p < getPlaneCount(fragment.format); ++p) {
        const std::string_view declaration = fragment.planes[p];
        text.append(",").append(declaration.substr(declaration.find(' ')));
    }
    return text.append(", ").append(trailingArguments).append(")");
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view replacement)
{
    for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += replacement.size())
        text.replace(at, placeholder.size(), replacement);
}

} // namespace

ColorProgram ColorProgram::choose(ColorConvKind kind, VideoFormat input, const ColorConvParamBase& block)
{
    const VideoFormat output = block.output_format;
    if (ColorConvParamBase::uses_aos_processing_cl(block.disable_aos, input, output))
        return {kind, input, output, 1};
    return {kind, input, output, output == V210 ? uint32_t{CL_VECTOR12} : uint32_t{CL_VECTOR4}};
}

std::string ColorProgram::assemble() const
{
    const bool onePixel = pixelsPerItem == 1;
    std::string text = kernels::color_conv;
    replaceAll(text, "TMP_IS_ADJUSTMENT", kind == ColorConvKind::Adjustment ? "1" : "0");
    replaceAll(text, "TMP_PIXELS_PER_ITEM", std::to_string(pixelsPerItem));

    if (const Fragment* reader =
            onePixel ? findFragment(kOnePixelReaders, input) : findFragment(kGroupReaders, input)) {
        replaceAll(text, "TMP_INPUT_ARGS", declarePlanes(*reader, "__global const "));
        replaceAll(text, "TMP_STATEMENT_CONV_INPUT_TYPE", call(*reader, "fval", "src_id, input_coding"));
    }
    if (const Fragment* writer =
            onePixel ? findFragment(kOnePixelWriters, output) : findFragment(kGroupWriters, output)) {
        const std::string store = call(*writer, "foutput", "dst_id, output_coding");
        replaceAll(text, "TMP_OUTPUT_ARGS", declarePlanes(*writer, "__global "));
        replaceAll(text, "TMP_STATEMENT_CONV_OUTPUT_TYPE", store);
        replaceAll(text, "TMP_STATEMENT_STORE_SUPER_BLACK",
                   output == V210 ? "set_super_black_yuv422_v210(outputYUV, dst_id)" : store);
    }
    return text;
}

} // namespace talvo_plexa
