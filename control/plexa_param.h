#pragma once

#include "control/bitstream_format.h"
#include "control/levels.h"
#include "control/matrix3x3.h"
#include "control/process_mode.h"
#include "control/scaling.h"
#include "control/white_balance.h"
#include "opencl/api.h"
#include "pipeline/video_format.h"

#include <optional>
#include <type_traits>

namespace talvo_plexa {

/// The one internal form of a configuration. Each public control is turned into it, and validation, chain assembly,
/// queries and setters read nothing else.
struct PlexaParam {
    /// The workers that each stage may use.
    uint32_t threadCount() const;
    /// Where the stages that follow the chain's device keep their stripes.
    BufferType deviceBufferType() const { return device ? BufferType::ClBuffer : BufferType::Host; }
    bool isHighQuality() const { return debayer_quality == DEBAYER_HIGH_QUALITY; }

    /// The format of the picture to adjust; `None` without a colour control.
    VideoFormat inputVideoFormat() const;
    VideoFormat outputVideoFormat() const;
    /// The colour control's levels as given, or else the camera's.
    Levels inputLevels() const;
    Levels outputLevels() const;

    bool is_development = true;
    ProcessMode process_mode;

    // Development only.
    BitstreamFormat format;
    uint32_t debayer_quality = DEBAYER_STANDARD_QUALITY;
    WhiteBalanceSetting white_balance;
    uint32_t output_format = OUTPUT_FORMAT_RGB_U16_PLANAR;
    /// The matrix from the header of the latest frame.
    Matrix3x3 frame_matrix = kIdentityMatrix;

    // Colour adjustment only.
    Size input_size;
    uint32_t input_resolution = OUTPUT_REZ_4KP;
    uint32_t input_buffer_type = BUFFER_TYPE_HOST;

    ScalingBlock scaling;
    uint32_t output_resolution = OUTPUT_REZ_4KP;
    uint32_t output_origin = ORIGIN_TOP_LEFT;
    uint32_t output_buffer_type = BUFFER_TYPE_HOST;

    uint32_t number_of_threads = 0;
    uint32_t device_mode = DEVICE_MODE_OPENCL;
    cl_device_id opencl_device = nullptr;
    cl_context opencl_context = nullptr;
    /// The device in use, once `resolveDevice` has run; null for the CPU.
    cl_device_id device = nullptr;

    /// `scaling` holds all that the resizer control said.
    bool has_resizer = false;
    std::optional<PlexaControlColorConv> color_conv;
};

/// Whether a control names its clip by group and size, and not by type.
template <class Control>
constexpr bool kNamesGroup = std::is_same_v<Control, PlexaControl6> || std::is_same_v<Control, PlexaControlEx3>;

/// For each of the seven controls; the other two may be null. Cannot fail: validation finds what is unusable.
template <class Control>
PlexaParam makePlexaParam(const Control& control, const PlexaControlResizer* resizer,
                          const PlexaControlColorConv* colorConv);

/// Reads a flag that a host has filled in. Hosts in other languages write any non-zero byte for true, which is not a
/// value that C++ may load as `bool`.
inline bool isSet(const bool& flag)
{
    return *reinterpret_cast<const unsigned char*>(&flag) != 0;
}

} // namespace talvo_plexa
