// Places in the three planes of a mosaic and of a picture.
#pragma once

#include "pipeline/lanes.h"

#include <cstddef>
#include <cstdint>

namespace talvo_plexa {

/// All null for the rows below the image.
struct MosaicRows {
    const uint16_t* red = nullptr;
    const uint16_t* green = nullptr;
    const uint16_t* blue = nullptr;

    TALVO_PLEXA_INLINE explicit operator bool() const { return green != nullptr; }

    TALVO_PLEXA_INLINE MosaicRows advanced(ptrdiff_t greenSamples, ptrdiff_t colourSamples) const
    {
        return green ? MosaicRows{red + colourSamples, green + greenSamples, blue + colourSamples} : *this;
    }
};

/// An odd row of either mosaic is an even row with red and blue exchanged, so one formula can serve both.
enum class Colours { AsNamed, RedAndBlueExchanged };

TALVO_PLEXA_INLINE Colours coloursOfRow(int row)
{
    return row % 2 == 0 ? Colours::AsNamed : Colours::RedAndBlueExchanged;
}

struct RgbRows {
    float* red = nullptr;
    float* green = nullptr;
    float* blue = nullptr;

    TALVO_PLEXA_INLINE RgbRows advanced(ptrdiff_t floats) const
    {
        return {red + floats, green + floats, blue + floats};
    }

    TALVO_PLEXA_INLINE RgbRows as(Colours colours) const
    {
        return colours == Colours::AsNamed ? *this : RgbRows{blue, green, red};
    }
};

} // namespace talvo_plexa
