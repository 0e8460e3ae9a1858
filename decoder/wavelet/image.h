#pragma once

#include "decoder/wavelet/wavelet.h"

namespace talvo_plexa {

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
        : sampling(decodeLevel == 0 ? coded : Sampling::Whole)
    {
        components.emplace_back(subImage, kWaveletLevels, levelsDropped(decodeLevel), ringGroups);
        while (std::ssize(components) < subImageCount(sampling))
            components.emplace_back(subImage, 0, 0, ringGroups);

        static_cast<Rect&>(*this) = components.front().resolutions.back();
        x1 *= subImagesAcross(sampling);
        y1 *= subImagesDown(sampling);
    }

    Sampling sampling;
    std::vector<Component<Sample>> components;
};

/// The size that all sub-images of a frame share, from green's size and sampling.
inline Rect subImageRect(uint32_t width, uint32_t height, Sampling green)
{
    return {0, 0, static_cast<int>(width) / subImagesAcross(green), static_cast<int>(height) / subImagesDown(green)};
}

} // namespace talvo_plexa
