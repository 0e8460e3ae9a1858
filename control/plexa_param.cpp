/*
 * Flattens the seven public controls into one PlexaParam and answers the questions about threads,
 * formats and levels that depend on several of its fields. makePlexaParam picks the adjustment or
 * the development path at compile time from the fields that a control has; both paths start with
 * the common fields and end with the scaling, which is worked out from what was stored before it.
 * Nothing here refuses a value, so codes are carried over as given and must still be validated.
 * The device in use stays null until resolveDevice fills it in. A colour control, where present,
 * takes precedence in the format and level queries.
 */
#include "control/plexa_param.h"

#include "control/public_formats.h"
#include "control/resolution.h"
#include "pipeline/platform.h"

#include <algorithm>
#include <type_traits>

namespace talvo_plexa {
namespace {

/// Float output has headroom: its 1.0 lies above the camera's nominal white.
constexpr uint16_t kFloatOutputWhiteLevel = 6023;

// Has to run before either builder sets up scaling, because the geometry is computed from
// param.output_resolution and, for development, param.process_mode. Of the resizer it notes only
// the presence; the builders read its contents.
template <class Control>
void copyCommonFields(PlexaParam& param, const Control& control, const PlexaControlResizer* resizer,
                      const PlexaControlColorConv* colorConv)
{
    param.process_mode = control.process_mode;
    param.output_resolution = control.output_resolution;
    param.output_origin = control.output_origin;
    param.output_buffer_type = control.output_buffer_type;
    param.number_of_threads = control.number_of_threads;
    // Some controls declare device_mode as a bool and others as a mode code. The bool goes through
    // isSet, so a host's byte of 2 still selects OpenCL; the other kind is copied unchanged, even
    // if it is no known mode.
    if constexpr (std::is_same_v<decltype(control.device_mode), bool>)
        param.device_mode = isSet(control.device_mode) ? DEVICE_MODE_OPENCL : DEVICE_MODE_CPU;
    else
        param.device_mode = control.device_mode;
    param.opencl_device = static_cast<cl_device_id>(control.opencl_device);
    param.opencl_context = static_cast<cl_context>(control.opencl_context);
    param.has_resizer = resizer != nullptr;
    // The control is copied, so the caller's structure need not outlive this call.
    if (colorConv)
        param.color_conv = *colorConv;
}

// The two controls that name a group must be the same two that kNamesGroup lists: readControl
// relies on it to refuse a group and size that resolve to no type. They differ in the setter,
// since PlexaControl6 takes the one without Grell.
template <class Control>
BitstreamFormat formatOf(const Control& control)
{
    BitstreamFormat format;
    if constexpr (std::is_same_v<Control, PlexaControl6>)
        format.setGroupAndSizeNoGrell(control.bitstream_group, control.image_size);
    else if constexpr (std::is_same_v<Control, PlexaControlEx3>)
        format.setGroupAndSize(control.bitstream_group, control.image_size);
    else
        format.setType(control.bitstream_type);
    return format;
}

template <class Control>
void buildDevelopment(PlexaParam& param, const Control& control, const PlexaControlResizer* resizer,
                      const PlexaControlColorConv* colorConv)
{
    copyCommonFields(param, control, resizer, colorConv);
    param.format = formatOf(control);
    param.debayer_quality = control.debayer_quality;
    param.output_format = control.output_format;
    // A control gives one kelvin, so base and target start out equal: 5600 gives 5600 for both.
    // The fields not listed keep their defaults, which is what PlexaControlEx is left with.
    param.white_balance = {control.white_balance_mode, control.kelvin, control.kelvin};
    if constexpr (!std::is_same_v<Control, PlexaControlEx>) {
        param.white_balance.wlKelvin = control.wl_kelvin;
        param.white_balance.wlWeight = control.wl_weight;
    }
    param.scaling =
        resizer ? setupResizeGeometryEx(param.format, param.output_resolution, *resizer)
                : setupDefaultGeometry(param.format, param.output_resolution, param.process_mode.usesFixedResizer());
}

template <class Control>
void buildAdjustment(PlexaParam& param, const Control& control, const PlexaControlResizer* resizer,
                     const PlexaControlColorConv* colorConv)
{
    copyCommonFields(param, control, resizer, colorConv);
    param.is_development = false;
    param.input_resolution = control.input_resolution;
    param.input_buffer_type = control.input_buffer_type;
    // A free input resolution has no raster of its own, so its size comes from the resizer
    // control. In every other case the resolution code decides, even when a resizer is given.
    param.input_size = resizer && param.input_resolution == OUTPUT_REZ_FREE
                           ? Size{resizer->input_width, resizer->input_height}
                           : getRaster(param.input_resolution);
    param.scaling = resizer ? setupResizeGeometry(param.input_size, param.output_resolution, *resizer)
                            : setupDefaultGeometryAdjust(param.input_resolution, param.output_resolution);
}

// Serves input and output levels alike, so without a colour control float output raises the white
// of both to 6023. The black level does not depend on the output format.
Levels cameraLevels(const PlexaParam& param)
{
    const bool floatOutput = param.output_format == OUTPUT_FORMAT_RGB_F32_PLANAR;
    return {BitstreamFormat::getBlackLevel(), floatOutput ? kFloatOutputWhiteLevel : BitstreamFormat::getWhiteLevel()};
}

} // namespace

template <class Control>
PlexaParam makePlexaParam(const Control& control, const PlexaControlResizer* resizer,
                          const PlexaControlColorConv* colorConv)
{
    PlexaParam param;
    if constexpr (requires { control.input_resolution; })
        buildAdjustment(param, control, resizer, colorConv);
    else
        buildDevelopment(param, control, resizer, colorConv);
    return param;
}

// The template is defined in this source file, so other files can link only against the
// instantiations listed here. A new control type needs its own line.
template PlexaParam makePlexaParam(const PlexaControl5&, const PlexaControlResizer*, const PlexaControlColorConv*);
template PlexaParam makePlexaParam(const PlexaControl6&, const PlexaControlResizer*, const PlexaControlColorConv*);
template PlexaParam makePlexaParam(const PlexaControlEx&, const PlexaControlResizer*, const PlexaControlColorConv*);
template PlexaParam makePlexaParam(const PlexaControlEx2&, const PlexaControlResizer*, const PlexaControlColorConv*);
template PlexaParam makePlexaParam(const PlexaControlEx3&, const PlexaControlResizer*, const PlexaControlColorConv*);
template PlexaParam makePlexaParam(const ColorAdjControl&, const PlexaControlResizer*, const PlexaControlColorConv*);
template PlexaParam makePlexaParam(const ColorAdjControl2&, const PlexaControlResizer*, const PlexaControlColorConv*);

// Zero asks for all logical processors, and a larger request is cut to their number: on 16
// processors, 0 gives 16, 4 gives 4 and 64 gives 16.
uint32_t PlexaParam::threadCount() const
{
    const uint32_t processors = getLogicalProcessorCount();
    return number_of_threads == 0 ? processors : std::min(number_of_threads, processors);
}

VideoFormat PlexaParam::inputVideoFormat() const
{
    return color_conv ? toVideoFormat(COLOR_FORMAT{color_conv->input_format}) : VideoFormat::None;
}

// The casts select the overload of toVideoFormat. The two enumerations number their formats
// separately, so a code must be read with the one that its control uses.
VideoFormat PlexaParam::outputVideoFormat() const
{
    return color_conv ? toVideoFormat(COLOR_FORMAT{color_conv->output_format})
                      : toVideoFormat(OUTPUT_FORMAT{output_format});
}

Levels PlexaParam::inputLevels() const
{
    return color_conv ? Levels{color_conv->in_black, color_conv->in_white} : cameraLevels(*this);
}

Levels PlexaParam::outputLevels() const
{
    return color_conv ? Levels{color_conv->out_black, color_conv->out_white} : cameraLevels(*this);
}

} // namespace talvo_plexa
