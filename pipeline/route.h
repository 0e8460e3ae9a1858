#pragma once

#include "pipeline/module.h"

namespace talvo_plexa {

/// Which way a module's stripes go. It decides the module's queue, and the buffers on either side of it.
enum class Route { Host, Upload, Device, Download };

constexpr Route routeOf(const CommonParam& common)
{
    const bool writesHost = common.dstBufferType == BufferType::Host;
    const bool readsHost =
        common.srcDesc.format == VideoFormat::None ? writesHost : common.srcDesc.bufferType == BufferType::Host;
    if (readsHost)
        return writesHost ? Route::Host : Route::Upload;
    return writesHost ? Route::Download : Route::Device;
}

} // namespace talvo_plexa
