// The parameter blocks, other than the colour modules', that both chain assembly and the setters fill.
#pragma once

#include "control/plexa_param.h"
#include "decoder/decoder_param.h"
#include "finishing/pixel_effect.h"
#include "finishing/sharpness.h"

namespace talvo_plexa {

/// The rows that a worker of the resizing and finishing stages takes at a time.
constexpr uint32_t kRowsPerChunk = 4;

/// With the gains that the white balance asks for.
DecoderParam makeDecoderParam(const PlexaParam& param);
DecoderParam makeDecoderParamWithGain(const PlexaParam& param, bool gainsValid, float red, float green, float blue);

/// `percent` is the public sharpness value.
SharpnessParam makeSharpnessParam(const PlexaParam& param, int32_t percent);

PixelEffectParam makePixelEffectParam(const PlexaParam& param);

} // namespace talvo_plexa
