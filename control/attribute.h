// The public description of a prepared chain.
#pragma once

#include "pipeline/rect.h"
#include "pipeline/status.h"
#include "pipeline/video_format.h"
#include "talvo_plexa.h"

namespace talvo_plexa {

/// Fails, leaving `attribute` alone, if a plane's size does not fit its 32 bits.
int fillAttribute(PlexaAttribute2& attribute, const MemorySize& memory, const VideoBufferDesc& output,
                  const IntRect& placement, ErrorText& error);

/// Fails, leaving `old` alone, for a format without a whole number of bytes per pixel.
int convertAttribute(const PlexaAttribute2& attribute, PlexaAttribute& old, ErrorText& error);

} // namespace talvo_plexa
