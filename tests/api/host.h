// Drives the public interface as a host application does.
//
//     Developer developer(yt41Request(544, 300));
//     const Picture picture = developer.develop(readTestData("yt41_v1_544x300.frame"));
#pragma once

#include "control/public_formats.h"
#include "talvo_plexa.h"
#include "tests/support/picture.h"
#include "tests/support/test_device.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace talvo_plexa::test {

template <class Handle>
using Owned = std::unique_ptr<Handle, void (*)(Handle*)>;

template <class Handle>
Owned<Handle> makeHandle()
{
    return {Handle::create(), Handle::destroy};
}

template <class Handle>
std::string lastError(const Handle& handle)
{
    char text[256];
    return handle.getLastError(text, sizeof text);
}

/// For a `Picture` or a `DevicePicture`.
template <class Planes>
PlexaBuffer toPlexaBuffer(const Planes& planes)
{
    const auto [address, size] = planes.userBuffers();
    return {{address[0], address[1], address[2]}, {size[0], size[1], size[2]}};
}

/// The three arguments of `initialize`.
template <class Control>
struct Request {
    Control control{};
    std::optional<PlexaControlResizer> resizer;
    std::optional<PlexaControlColorConv> color;

    const PlexaControlResizer* resizerOrNull() const { return resizer ? &*resizer : nullptr; }
    const PlexaControlColorConv* colorOrNull() const { return color ? &*color : nullptr; }

    /// The same request on the test device, in the tests' own context.
    Request onDevice() const
    {
        Request request = *this;
        request.control.device_mode = DEVICE_MODE_OPENCL;
        request.control.opencl_device = testDevice().device;
        request.control.opencl_context = testDevice().context;
        return request;
    }

    VideoFormat outputFormat() const
    {
        if constexpr (requires { control.output_format; })
            if (!color)
                return toVideoFormat(OUTPUT_FORMAT{control.output_format});
        return toVideoFormat(COLOR_FORMAT{color.value().output_format});
    }
};

using DevelopRequest = Request<PlexaControlEx3>;
using AdjustRequest = Request<ColorAdjControl2>;

constexpr ImageSizeInfo kKa9Size{4160, 2204, 4096, 2160};
constexpr ImageSizeInfo k4KSize{4128, 2192, 4096, 2160};
constexpr ImageSizeInfo k2KSize{2064, 1096, 2048, 1080};

/// Planar float in the camera's own colours, at standard quality, on two CPU threads.
inline DevelopRequest developRequest(BITSTREAM_GROUP group, const ImageSizeInfo& size,
                                     OUTPUT_RESOLUTION resolution = OUTPUT_REZ_FULL)
{
    return {{.process_mode = PROCESS_MODE_NATIVE,
             .bitstream_group = group,
             .image_size = size,
             .output_resolution = resolution,
             .kelvin = 5500,
             .wl_weight = 1.0f,
             .output_format = OUTPUT_FORMAT_RGB_F32_PLANAR,
             .number_of_threads = 2}};
}

/// The same for the one type that can be small, with its whole picture active.
inline DevelopRequest yt41Request(uint32_t width, uint32_t height, OUTPUT_RESOLUTION resolution = OUTPUT_REZ_FULL)
{
    return developRequest(BITSTREAM_YT41, {width, height, width, height}, resolution);
}

/// The decoded mosaic, in the planes of an `RgbU16` picture.
inline DevelopRequest decoderOutputRequest(BITSTREAM_GROUP group, const ImageSizeInfo& size)
{
    DevelopRequest request = developRequest(group, size);
    request.control.process_mode = PROCESS_MODE_DECODER_OUTPUT;
    request.control.output_format = OUTPUT_FORMAT_RGB_U16_PLANAR;
    return request;
}

/// The largest code of a colour format's scale.
inline uint32_t largestCode(uint32_t format)
{
    switch (format) {
    case COLOR_FORMAT_RGBA_U8:
    case COLOR_FORMAT_BGRA_U8: return 255;
    case COLOR_FORMAT_R210:
    case COLOR_FORMAT_V210:
    case COLOR_FORMAT_AYUV_U16:
    case COLOR_FORMAT_R10K:
    case COLOR_FORMAT_ARGB_U16: return 1023;
    default: return 65535;
    }
}

/// A colour control without stages, with each format's full range as levels and BT.709 YCbCr matrices.
inline PlexaControlColorConv plainColor(COLOR_FORMAT input, COLOR_FORMAT output)
{
    return {
        .input_format = input,
        .output_format = output,
        .in_white = largestCode(input),
        .out_white = largestCode(output),
        .yuv2rgb_matrix33 = {1, 0, 1.5748f, 1, -0.187324f, -0.468124f, 1, 1.8556f, 0},
        .rgb2yuv_matrix33 = {0.2126f, 0.7152f, 0.0722f, -0.114572f, -0.385428f, 0.5f, 0.5f, -0.454153f, -0.045847f}};
}

/// `plainColor` for a development: with the camera's levels.
inline PlexaControlColorConv cameraColor(COLOR_FORMAT output)
{
    PlexaControlColorConv color = plainColor(COLOR_FORMAT_RGB_U16, output);
    color.in_black = 512;
    color.in_white = 4608;
    return color;
}

/// A free size in and the same size out, on two CPU threads.
inline AdjustRequest adjustRequest(uint32_t width, uint32_t height, COLOR_FORMAT input, COLOR_FORMAT output)
{
    return {{.input_resolution = OUTPUT_REZ_FREE, .output_resolution = OUTPUT_REZ_FREE, .number_of_threads = 2},
            PlexaControlResizer{width, height, width, height},
            plainColor(input, output)};
}

/// A handle and the shape of its output. Operations that return no code throw when the library refuses.
template <class Handle, class Control>
class Host {
public:
    Host() = default;
    explicit Host(const Request<Control>& request) { check(initialize(request)); }

    Handle* operator->() const { return handle_.get(); }
    std::string error() const { return lastError(*handle_); }

    /// A code and, for a failure, its text: one value to compare.
    std::string outcome(int result) const { return result == RESULT_OK ? "0" : std::to_string(result) + " " + error(); }

    int getAttribute(const Request<Control>& request, PlexaAttribute2& attribute) const
    {
        return handle_->getAttribute(&request.control, request.resizerOrNull(), request.colorOrNull(), &attribute);
    }

    int initialize(const Request<Control>& request)
    {
        const int result = handle_->initialize(&request.control, request.resizerOrNull(), request.colorOrNull());
        if (result == RESULT_OK) {
            check(getAttribute(request, attribute_));
            format_ = request.outputFormat();
        }
        return result;
    }

    /// Of the running configuration.
    const PlexaAttribute2& attribute() const { return attribute_; }

    /// Unwritten planes of exactly the sizes needed.
    Picture blankOutput() const
    {
        VideoBufferDesc shape{format_};
        for (uint32_t p = 0; p < kMaxPlanes; ++p)
            shape.plane[p] = {attribute_.size[p], attribute_.width[p], attribute_.height[p]};
        return Picture(shape);
    }

    /// One frame or picture; each side is a `Picture` or a `DevicePicture`.
    template <class Input, class Output>
    int run(const Input& input, Output& output)
    {
        PlexaBuffer in = toPlexaBuffer(input), out = toPlexaBuffer(output);
        if constexpr (std::is_same_v<Handle, ColorAdjustment>)
            return handle_->adjust(&in, &out);
        else
            return handle_->process(&in, &out);
    }

    Picture develop(std::span<const uint8_t> frame) { return adjust(Picture(frame)); }

    template <class Input>
    Picture adjust(const Input& input)
    {
        Picture output = blankOutput();
        check(run(input, output));
        return output;
    }

private:
    void check(int result) const
    {
        if (result != RESULT_OK)
            throw std::runtime_error(outcome(result));
    }

    Owned<Handle> handle_ = makeHandle<Handle>();
    PlexaAttribute2 attribute_{};
    VideoFormat format_ = VideoFormat::None;
};

using Developer = Host<TalvoPlexaInternal, PlexaControlEx3>;
using Adjuster = Host<ColorAdjustment, ColorAdjControl2>;

} // namespace talvo_plexa::test
