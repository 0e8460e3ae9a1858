#pragma once

#include "decoder/wavelet/wavelet.h"

namespace talvo_plexa {

/// The size that all sub-images of a frame share, from green's size and sampling.
inline Rect subImageRect(uint32_t width, uint32_t height, Sampling green)
{
    return {0, 0, static_cast<int>(width) / subImagesAcross(green), static_cast<int>(height) / subImagesDown(green)};
}

/// What a decode makes of a colour.
inline Rect decodedRect(const Rect& subImage, Sampling sampling, uint32_t decodeLevel)
{
    if (decodeLevel != 0)
        return subImage.inBand({levelsDropped(decodeLevel)});
    return {0, subImage.y0, subImage.x1 * subImagesAcross(sampling), subImage.y1 * subImagesDown(sampling)};
}

/// One column strip of one colour: the unit in which threads share the inverse transform.
template <class Sample>
struct PreDwt_t {
    uint32_t colour;
    Columns columns;
    RowSource<Sample> rows;
};

/// One colour. Its rectangle is what the decode delivers.
template <class Sample>
struct Image : Rect {
    /// With sub-images of the size of `subImage`; a reduced decode has only the first. The rings hold `ringGroups`
    /// slices or line groups.
    Image(const Rect& subImage, Sampling coded, uint32_t decodeLevel, int ringGroups)
        : Rect(decodedRect(subImage, coded, decodeLevel)), sampling(decodeLevel == 0 ? coded : Sampling::Whole)
    {
        components.emplace_back(subImage, kWaveletLevels, levelsDropped(decodeLevel), ringGroups);
        while (std::ssize(components) < subImageCount(sampling))
            components.emplace_back(subImage, 0, 0, ringGroups);
    }

    Sampling sampling;
    std::vector<Component<Sample>> components;
};

} // namespace talvo_plexa
