// The checks of a configuration. Each answers RESULT_OK, or RESULT_INVALID_PARAMETER with the first fault's text.
#pragma once

#include "control/plexa_param.h"
#include "pipeline/status.h"

namespace talvo_plexa {

/// Whole configurations, once their device is resolved.
int validateDevelopParam(const PlexaParam& param, ErrorText& error);
int validateAdjustParam(const PlexaParam& param, ErrorText& error);

/// A picture fitted into an output of a far other shape can cover no whole pixel of it: the chain would develop
/// nothing, and the picture's area would end before it began. Every other check of a configuration comes first, so
/// that it keeps its own answer.
int validatePictureCoverage(const PlexaParam& param, ErrorText& error);

// The checks that setters and queries repeat.
int validateMatrixChoice(ProcessMode mode, const BitstreamFormat& format, ErrorText& error);
int validateDebayerQuality(uint32_t quality, uint32_t resolution, const BitstreamFormat& format, ErrorText& error);
int validateWhiteBalanceMode(uint32_t mode, const BitstreamFormat& format, ErrorText& error);
int validateWlWeight(const WhiteBalanceSetting& setting, ErrorText& error);
int validateImageSize(const BitstreamFormat& format, ErrorText& error);
/// The levels that the control judges before any chain exists. The colour stage judges the rest, each where it reads
/// them, but for those of a development whose decoded codes another stage reads first: see the next.
int validateLevels(const PlexaParam& param, ErrorText& error);
/// A development's input levels as the 16-bit codes of the decoder. A demosaic, or a resize that rescales, reads those
/// codes with them and has no check of its own, so the chain judges them for it, in the colour stage's words, once it
/// knows that the colour stage is not the first to read them.
int validateDecodedCodeLevels(const PlexaParam& param, ErrorText& error);

int refuseResolution(uint32_t resolution, const BitstreamFormat& format, ErrorText& error);
int refuseResize(const PlexaParam& param, ErrorText& error);

} // namespace talvo_plexa
