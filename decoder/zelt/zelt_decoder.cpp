/*
 * Validates a template header and reports the size of each decoded colour, before a decoder builds
 * anything from it. describeImages rejects bad call parameters first, then a header outside the
 * supported limits, and then goes through the colours.
 */
#include "decoder/zelt/zelt_decoder.h"

#include "decoder/wavelet/image.h"
#include "decoder/zelt/codestream.h"

namespace talvo_plexa {
namespace {

constexpr uint32_t kMinDepth = 8, kMaxDepth = 16;

bool isValidTemplate(const PictureHeader& header)
{
    // The size is bounded before the grid arithmetic below uses it.
    if (header.width > kMaxZeltWidth || header.height > kMaxZeltHeight)
        return false;
    const Rect subImage = subImageOnGrid(header);
    return header.componentCount != 0 && header.componentCount <= kColourCount && header.levelCount == kWaveletLevels &&
           header.depth >= kMinDepth && header.depth <= kMaxDepth && isDecodableSubImage(subImage) &&
           lineGroupCount(subImage) <= static_cast<int>(kMaxLineGroups);
}

/// The only sub-images that can be merged are two greens side by side.
bool canMerge(Sampling sampling, uint32_t colour)
{
    return sampling == Sampling::Whole || (sampling == Sampling::SideBySide && colour == kGreen);
}

} // namespace

ZeltResult describeImages(ZeltDecoderInit& init)
{
    const PictureHeader& header = init.header;
    if (init.decodeLevel > kMaxDecodeLevel || init.maxRowsPerCall == 0)
        return ZeltResult::InvalidParameter;
    if (!isValidTemplate(header))
        return ZeltResult::InvalidCodestream;

    for (uint32_t colour = 0; colour < header.componentCount; ++colour) {
        // Sub-images are merged only at level 0, so reduced decodes accept other samplings too. If
        // a later colour fails here, the sizes of the earlier ones have already been written.
        if (init.decodeLevel == 0 && !canMerge(header.sampling[colour], colour))
            return ZeltResult::InvalidCodestream;
        const Rect image = decodedRect(subImageOnGrid(header), header.sampling[colour], init.decodeLevel);
        init.width[colour] = image.width();
        init.height[colour] = image.height();
    }
    return ZeltResult::Ok;
}

} // namespace talvo_plexa
