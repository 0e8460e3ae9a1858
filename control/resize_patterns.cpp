/*
 * Turns a requested resolution into the number of a fixed-ratio resize pattern by scanning two
 * small constant tables. For development, equivalentRaster() first reduces the request to a plain
 * raster, and the debayer quality then picks between the two pattern columns; for adjustment, the
 * pair of rasters is the key. Development always yields some pattern, so suitsDevelopResizer()
 * tells whether that pattern can serve the decoded picture, while adjustment reports a missing
 * pair as empty. No state is kept between calls.
 */
#include "control/resize_patterns.h"

#include "control/one_of.h"
#include "control/resolution.h"

namespace talvo_plexa {
namespace {

// ChainBuilder::addFixedResizer() hands these numbers to the resizer as proc_pattern, so the gaps
// cannot be closed by renumbering.
enum Pattern : uint32_t {
    kCrop4K = 1,
    kCropQfhd = 2,
    kCrop2K = 3,
    kCropHd = 4,
    kCrop1K = 5,
    kCropHalfK = 6,
    kCropQuarterK = 7,
    k4KTo2K = 8,
    k4KToHd = 9,
    k4KToHdEntire = 10,
    k2KToHdEntire = 11,
    kCrop8K = 12,
    kCropUhdtv = 13,
    k8KTo6K = 17,
    k8KTo8K2K = 19,
    k4KTo4K1K = 21,
    kHdDesqueeze130 = 22,
    kHdDesqueeze200 = 24,
    kQfhdDesqueeze130 = 28,
    kQfhdDesqueeze200 = 30,
};

struct DevelopPattern {
    OUTPUT_RESOLUTION raster;
    Pattern standard;
    /// For a 4K frame that high quality has decoded in full.
    Pattern fromFullSize = standard;
};

/// Every other raster takes kCrop4K.
constexpr DevelopPattern kDevelopPatterns[] = {
    {OUTPUT_REZ_QFHD, kCropQfhd},
    {OUTPUT_REZ_2K, kCrop2K, k4KTo2K},
    {OUTPUT_REZ_HD, kCropHd, k4KToHd},
    {OUTPUT_REZ_HD_ENTIRE, k2KToHdEntire, k4KToHdEntire},
    {OUTPUT_REZ_1K, kCrop1K},
    {OUTPUT_REZ_HK, kCropHalfK},
    {OUTPUT_REZ_QK, kCropQuarterK},
    {OUTPUT_REZ_8K, kCrop8K},
    {OUTPUT_REZ_UHDTV, kCropUhdtv},
    {OUTPUT_REZ_6K, k8KTo6K},
    {OUTPUT_REZ_8K_2K, k8KTo8K2K},
    {OUTPUT_REZ_4K_1K, k4KTo4K1K},
    {OUTPUT_REZ_HD_DSQ130, kHdDesqueeze130},
    {OUTPUT_REZ_HD_DSQ200, kHdDesqueeze200},
    {OUTPUT_REZ_QFHD_DSQ130, kQfhdDesqueeze130},
    {OUTPUT_REZ_QFHD_DSQ200, kQfhdDesqueeze200},
};

struct AdjustPattern {
    OUTPUT_RESOLUTION input;
    OUTPUT_RESOLUTION output;
    Pattern pattern;
};

constexpr AdjustPattern kAdjustPatterns[] = {
    {OUTPUT_REZ_4K, OUTPUT_REZ_QFHD, kCropQfhd},
    {OUTPUT_REZ_4K, OUTPUT_REZ_2K, k4KTo2K},
    {OUTPUT_REZ_4K, OUTPUT_REZ_HD, k4KToHd},
    {OUTPUT_REZ_4K, OUTPUT_REZ_HD_ENTIRE, k4KToHdEntire},
    {OUTPUT_REZ_QFHD, OUTPUT_REZ_HD, k4KToHd},
    {OUTPUT_REZ_2K, OUTPUT_REZ_HD, kCropHd},
    {OUTPUT_REZ_2K, OUTPUT_REZ_HD_ENTIRE, k2KToHdEntire},
};

/// The plain raster that a resolution relative to the frame's size amounts to.
uint32_t equivalentRaster(const BitstreamFormat& format, uint32_t resolution)
{
    // Indexed by decode level, plus one for a 2K frame, whose full size is already the second
    // entry. The last entry is doubled because level 4 of a 2K frame reads index 5.
    constexpr OUTPUT_RESOLUTION kRasterAtLevel[] = {OUTPUT_REZ_4K, OUTPUT_REZ_2K, OUTPUT_REZ_1K,
                                                    OUTPUT_REZ_HK, OUTPUT_REZ_QK, OUTPUT_REZ_QK};
    if (const auto level = getResolutionLevel(resolution))
        return kRasterAtLevel[*level + (format.is2K() ? 1 : 0)];
    if (resolution == OUTPUT_REZ_QKP && (format.is4K() || format.is2K()))
        return OUTPUT_REZ_QK;
    return resolution;
}

} // namespace

uint32_t getDevelopResizeMode(const BitstreamFormat& format, uint32_t resolution, uint32_t debayerQuality)
{
    const uint32_t raster = equivalentRaster(format, resolution);
    // Rows without a third value repeat their standard pattern, so this changes the result only
    // for the 2K, HD and HD_ENTIRE rasters.
    const bool fullSize = debayerQuality == DEBAYER_HIGH_QUALITY && !format.is2K();
    for (const DevelopPattern& entry : kDevelopPatterns)
        if (entry.raster == raster)
            return fullSize ? entry.fromFullSize : entry.standard;
    return kCrop4K;
}

std::optional<uint32_t> getPreResizeMode(const BitstreamFormat& format, uint32_t resolution, uint32_t debayerQuality)
{
    if (format.isFullSize4K() && debayerQuality == DEBAYER_HIGH_QUALITY && isDesqueezedHd(resolution))
        return k4KTo2K;
    return std::nullopt;
}

bool suitsDevelopResizer(const BitstreamFormat& format, uint32_t resolution, uint32_t debayerQuality,
                         uint32_t decodeLevel)
{
    const uint32_t pattern = getDevelopResizeMode(format, resolution, debayerQuality);
    // With a pre-pass, the decoded height is not what the second pattern receives, so the height
    // test below is skipped.
    if (getPreResizeMode(format, resolution, debayerQuality) ||
        !isOneOf(pattern, kCrop2K, kCrop1K, kHdDesqueeze130, kHdDesqueeze200))
        return true;
    // For OUTPUT_REZ_2K the limit is 2 * 1080 = 2160 rows: a decoded height of 1080 passes, one of
    // 2160 does not.
    return format.getActiveHeight(decodeLevel) < 2 * getOutputHeight(equivalentRaster(format, resolution));
}

std::optional<Size> getImposedSize(uint32_t pattern)
{
    // kCrop4K is also the fallback of getDevelopResizeMode(), so a raster without a table row gets
    // 4096x2160 here too.
    return pattern == kCrop4K ? std::optional(getRaster(OUTPUT_REZ_4K)) : std::nullopt;
}

std::optional<uint32_t> getAdjustResizeMode(uint32_t inputResolution, uint32_t outputResolution)
{
    for (const AdjustPattern& entry : kAdjustPatterns)
        if (entry.input == inputResolution && entry.output == outputResolution)
            return entry.pattern;
    return std::nullopt;
}

} // namespace talvo_plexa
