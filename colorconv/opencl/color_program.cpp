/*
 * Turns the kernel's template text into source for one pair of formats by replacing its TMP_
 * placeholders. choose() fixes the formats and the number of pixels per work-item, and assemble()
 * looks up a reader and a writer and inserts their parameter declarations and calls. The two
 * fragment tables hold what differs between formats, so a new format needs a row there as well as
 * the functions it names. Nothing is compiled here, and a mistake in a row shows only when the
 * program is built.
 */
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
    const char* function; ///< In color_formats.cl, for groups. That for one pixel ends in "_aos".
    const char* elementType;
    PerPlane<const char*> planes; ///< The names of the kernel's parameters.

    // Gives parameter declarations such as "__global const uint4* inputYUV", with the qualifiers
    // and the type repeated for each plane.
    std::string declarePlanes(std::string_view qualifiers) const
    {
        return listPlanes(std::string(qualifiers).append(elementType).append("* "));
    }

    // For RgbU16 in groups this gives "read_rgb_u16(fval, inputR, inputG, inputB, src,
    // input_coding)". For one pixel only the function's name changes, to "read_rgb_u16_aos", so
    // both variants must take the same parameters in the same order.
    std::string call(bool onePixel, std::string_view pixels, std::string_view trailingArguments) const
    {
        std::string text = function;
        text.append(onePixel ? "_aos(" : "(").append(pixels).append(", ").append(listPlanes(""));
        return text.append(", ").append(trailingArguments).append(")");
    }

    std::string listPlanes(std::string_view prefix) const
    {
        std::string list;
        // The format's plane count decides how many names are used, and the same count numbers the
        // arguments on the host. The two must agree, or every later argument would land in the
        // wrong place.
        for (uint32_t p = 0; p < getPlaneCount(format); ++p)
            list.append(p == 0 ? "" : ", ").append(prefix).append(planes[p]);
        return list;
    }
};

using enum VideoFormat;

// Element types are those of the device's memory. The packed formats take a whole vector or word
// as their element, the planar ones a single sample.
constexpr Fragment kReaders[] = {
    {RgbF32, "read_rgb_f32", "float", {"inputR", "inputG", "inputB"}},
    {RgbU16, "read_rgb_u16", "ushort", {"inputR", "inputG", "inputB"}},
    {Yuv422U16, "read_yuv422", "ushort", {"inputY", "inputU", "inputV"}},
    {Yuv422U16SemiPlanar, "read_yuv422_semi_planar", "ushort", {"inputY", "inputU", "inputV"}},
    {V210, "read_v210", "uint4", {"inputYUV"}},
    {Ayuv16, "read_ayuv16", "ushort4", {"inputYUV"}},
    {R10k, "read_r10k", "uint", {"inputRGB"}},
    {Argb16, "read_argb16", "ushort4", {"inputRGB"}},
};

constexpr Fragment kWriters[] = {
    {RgbF32, "write_rgb_f32", "float", {"outputR", "outputG", "outputB"}},
    {RgbF16, "write_rgb_f16", "half", {"outputR", "outputG", "outputB"}},
    {RgbU16, "write_rgb_u16", "ushort", {"outputR", "outputG", "outputB"}},
    {RgbU16Packed, "write_rgb_u16_packed", "ushort", {"outputRGB"}},
    {RgbaU16Packed, "write_rgba_u16", "ushort4", {"outputRGBA"}},
    {Rgba8, "write_rgba8", "uchar4", {"outputRGBA"}},
    {Bgra8, "write_bgra8", "uchar4", {"outputBGRA"}},
    {BgraF32, "write_bgra_f32", "float4", {"outputBGRA"}},
    {Yuv444U16, "write_yuv444", "ushort", {"outputY", "outputU", "outputV"}},
    {Yuv422U16, "write_yuv422", "ushort", {"outputY", "outputU", "outputV"}},
    {R210, "write_r210", "uint4", {"outputRGB"}},
    {V210, "write_v210", "uint4", {"outputYUV"}},
};

const Fragment* findFragment(std::span<const Fragment> fragments, VideoFormat format)
{
    // A linear search by format. The result points into one of the constant tables and stays
    // valid, and it is null for a format without a row.
    const auto found = std::ranges::find(fragments, format, &Fragment::format);
    return found != fragments.end() ? &*found : nullptr;
}

void replaceAll(std::string& text, std::string_view placeholder, std::string_view replacement)
{
    // The search goes on behind the inserted text, so a replacement is never searched again, even
    // if it contains the placeholder.
    for (size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += replacement.size())
        text.replace(at, placeholder.size(), replacement);
}

} // namespace

ColorProgram ColorProgram::choose(ColorConvKind kind, VideoFormat input, const ColorConvParamBase& block)
{
    const VideoFormat output = block.output_format;
    // One pixel per item needs the "_aos" functions, which assemble() selects by this count of 1.
    if (ColorConvParamBase::uses_aos_processing_cl(block.disable_aos, input, output))
        return {kind, input, output, 1};
    // V210 packs six pixels into 16 bytes, so an item of 12 pixels writes two whole uint4 and no
    // two items share one. Only the output matters here: V210 input with another output is taken
    // four pixels at a time.
    return {kind, input, output, output == V210 ? uint32_t{CL_VECTOR12} : uint32_t{CL_VECTOR4}};
}

std::string ColorProgram::assemble() const
{
    const bool onePixel = pixelsPerItem == 1;
    std::string text = kernels::color_conv;
    replaceAll(text, "TMP_IS_ADJUSTMENT", kind == ColorConvKind::Adjustment ? "1" : "0");
    replaceAll(text, "TMP_PIXELS_PER_ITEM", std::to_string(pixelsPerItem));

    // Without a reader the placeholders stay in the text, and the caller learns of it from the
    // failed build.
    if (const Fragment* reader = findFragment(kReaders, input)) {
        replaceAll(text, "TMP_INPUT_ARGS", reader->declarePlanes("__global const "));
        replaceAll(text, "TMP_STATEMENT_CONV_INPUT_TYPE", reader->call(onePixel, "fval", "src, input_coding"));
    }
    if (const Fragment* writer = findFragment(kWriters, output)) {
        const std::string store = writer->call(onePixel, "foutput", "dst, output_coding");
        replaceAll(text, "TMP_OUTPUT_ARGS", writer->declarePlanes("__global "));
        replaceAll(text, "TMP_STATEMENT_CONV_OUTPUT_TYPE", store);
        // Other formats use their ordinary store here as well. The V210 function takes no pixels
        // and names its plane directly, so "outputYUV" must remain the name in the V210 row of
        // kWriters.
        replaceAll(text, "TMP_STATEMENT_STORE_SUPER_BLACK",
                   output == V210 ? "set_super_black_yuv422_v210(outputYUV, dst)" : store);
    }
    return text;
}

} // namespace talvo_plexa
