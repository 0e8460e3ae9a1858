/*
 * Answers questions about an output resolution from one constant table, and decides which
 * resolutions a bitstream format may use. The raster, frame, family and de-squeeze getters go
 * through resolutionInfo(), which gives a neutral entry for a value that it does not find, so they
 * never fail; isKnownResolution() is the way to tell such a value apart. Decode levels come from
 * two short arrays in which the position is the level. Everything here is constant, so the calls
 * need no order.
 */
#include "control/resolution.h"

#include "control/one_of.h"

#include <algorithm>
#include <span>

namespace talvo_plexa {
namespace {

constexpr float kDesqueezeFactors[kMaxDesqueezeIndex + 1] = {1.0f, 1.25f, 1.3f, 1.5f, 1.65f, 1.8f, 2.0f};
// These are positions in kDesqueezeFactors, not factors: 2 selects 1.3 and 6 selects 2.0.
// Reordering that array would change what the table below means.
constexpr uint32_t kSpherical = 0;
constexpr uint32_t kStretch130 = 2;
constexpr uint32_t kStretch200 = 6;

// Used for their aspect only, so a 2048x1080 raster can share the 4096x2160 frame. The empty one
// means that nothing is cropped.
constexpr Size kNoFrame{};
constexpr Size kDciFrame{4096, 2160};
constexpr Size kUhdFrame{3840, 2160};
constexpr Size kScopeFrame{4096, 1716};

enum class RasterFamily { Other, FourK, TwoK };

// A raster of 0x0 marks a size that comes from the decoded frame or from the caller. letterboxRows
// counts the rows on one side: OUTPUT_REZ_HD_DSQ130 keeps 1080 - 2 * 140 = 800 picture rows, and
// OUTPUT_REZ_HD_ENTIRE keeps 1080 - 2 * 34 = 1012.
struct ResolutionInfo {
    OUTPUT_RESOLUTION resolution;
    const char* name;
    Size raster;
    RasterFamily family;
    Size frame;
    uint32_t desqueezeIndex;
    uint32_t letterboxRows;
};

// Stands outside the table because isKnownResolution() recognises it by its address;
// resolutionInfo() must therefore return references, not copies.
constexpr ResolutionInfo kUnknown{{}, "internal err", {}, RasterFamily::Other, kNoFrame, kSpherical, 0};
// Fills the first two fields at once, so that the printed name cannot drift from the enumerator.
#define NAMED(resolution) resolution, #resolution
constexpr ResolutionInfo kResolutions[] = {
    {NAMED(OUTPUT_REZ_FULL), {0, 0}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_HALF), {0, 0}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_QUATER), {0, 0}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_EIGHTH), {0, 0}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_SIXTEENTH), {0, 0}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_8K), {8192, 4320}, RasterFamily::Other, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_UHDTV), {7680, 4320}, RasterFamily::Other, kUhdFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_8K_2K), {8192, 2160}, RasterFamily::Other, kNoFrame, kStretch200, 0},
    {NAMED(OUTPUT_REZ_6K), {6144, 3240}, RasterFamily::Other, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_4KP), {4096, 2160}, RasterFamily::FourK, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_4K), {4096, 2160}, RasterFamily::FourK, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_4K_ENTIRE), {4096, 2160}, RasterFamily::FourK, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_4K_DSQ200), {4096, 2160}, RasterFamily::FourK, kScopeFrame, kStretch200, 0},
    {NAMED(OUTPUT_REZ_QFHD), {3840, 2160}, RasterFamily::FourK, kUhdFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_QFHD_ENTIRE), {3840, 2160}, RasterFamily::FourK, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_QFHD_DSQ130), {3840, 2160}, RasterFamily::FourK, kScopeFrame, kStretch130, 280},
    {NAMED(OUTPUT_REZ_QFHD_DSQ200), {3840, 2160}, RasterFamily::FourK, kScopeFrame, kStretch200, 280},
    {NAMED(OUTPUT_REZ_4K_1K), {4096, 1080}, RasterFamily::FourK, kNoFrame, kStretch200, 0},
    {NAMED(OUTPUT_REZ_2KP), {2048, 1080}, RasterFamily::TwoK, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_2K), {2048, 1080}, RasterFamily::TwoK, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_2K_ENTIRE), {2048, 1080}, RasterFamily::TwoK, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_2K_DSQ200), {2048, 1080}, RasterFamily::TwoK, kScopeFrame, kStretch200, 0},
    {NAMED(OUTPUT_REZ_HD), {1920, 1080}, RasterFamily::TwoK, kUhdFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_HD_ENTIRE), {1920, 1080}, RasterFamily::TwoK, kNoFrame, kSpherical, 34},
    {NAMED(OUTPUT_REZ_HD_DSQ130), {1920, 1080}, RasterFamily::TwoK, kScopeFrame, kStretch130, 140},
    {NAMED(OUTPUT_REZ_HD_DSQ200), {1920, 1080}, RasterFamily::TwoK, kScopeFrame, kStretch200, 140},
    {NAMED(OUTPUT_REZ_1KP), {1024, 540}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_1K), {1024, 540}, RasterFamily::Other, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_HKP), {512, 270}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_HK), {512, 270}, RasterFamily::Other, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_QKP), {256, 135}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_QK), {256, 135}, RasterFamily::Other, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_FREE), {0, 0}, RasterFamily::Other, kNoFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_EX_8K_DCI), {8192, 4320}, RasterFamily::Other, kDciFrame, kSpherical, 0},
    {NAMED(OUTPUT_REZ_EX_8K_UHD), {7680, 4320}, RasterFamily::Other, kUhdFrame, kSpherical, 0},
};
#undef NAMED

// By decode level.
constexpr OUTPUT_RESOLUTION kLevelResolutions[] = {OUTPUT_REZ_FULL, OUTPUT_REZ_HALF, OUTPUT_REZ_QUATER,
                                                   OUTPUT_REZ_EIGHTH, OUTPUT_REZ_SIXTEENTH};
// The position is the level for a 4K frame. fringeOutputSize() in the scaling code takes one off
// for a 2K frame, so the order here decides output sizes.
constexpr OUTPUT_RESOLUTION kFringeResolutions[] = {OUTPUT_REZ_4KP, OUTPUT_REZ_2KP, OUTPUT_REZ_1KP, OUTPUT_REZ_HKP,
                                                    OUTPUT_REZ_QKP};

const ResolutionInfo& resolutionInfo(uint32_t resolution)
{
    const auto* found = std::ranges::find(kResolutions, resolution, &ResolutionInfo::resolution);
    return found != std::end(kResolutions) ? *found : kUnknown;
}

// Level 0 is a valid answer, so callers test whether the optional holds a value and not whether
// the level is non-zero.
std::optional<uint32_t> levelIn(std::span<const OUTPUT_RESOLUTION> byLevel, uint32_t resolution)
{
    for (uint32_t level = 0; level < byLevel.size(); ++level)
        if (byLevel[level] == resolution)
            return level;
    return std::nullopt;
}

bool isResizedEightK(uint32_t resolution)
{
    return isOneOf(resolution, OUTPUT_REZ_EX_8K_DCI, OUTPUT_REZ_EX_8K_UHD);
}

} // namespace

bool isKnownResolution(uint32_t resolution)
{
    return &resolutionInfo(resolution) != &kUnknown;
}

const char* getResolutionName(uint32_t resolution)
{
    return resolutionInfo(resolution).name;
}

uint32_t getOutputWidth(uint32_t resolution)
{
    return resolutionInfo(resolution).raster.width;
}

uint32_t getOutputHeight(uint32_t resolution)
{
    return resolutionInfo(resolution).raster.height;
}

Size getFrameSize(uint32_t resolution)
{
    return resolutionInfo(resolution).frame;
}

uint32_t getDesqueezeIndex(uint32_t resolution)
{
    return resolutionInfo(resolution).desqueezeIndex;
}

uint32_t getDesqueezeCrop(uint32_t resolution)
{
    return resolutionInfo(resolution).letterboxRows;
}

float getDesqueezeFactor(uint32_t index)
{
    // A factor of zero makes the de-squeezed picture empty, and code that divides by the factor
    // has to exclude such an index beforehand.
    return index <= kMaxDesqueezeIndex ? kDesqueezeFactors[index] : 0.0f;
}

bool isFourKFamily(uint32_t resolution)
{
    return resolutionInfo(resolution).family == RasterFamily::FourK;
}

bool isTwoKFamily(uint32_t resolution)
{
    return resolutionInfo(resolution).family == RasterFamily::TwoK;
}

bool isDesqueezedHd(uint32_t resolution)
{
    return isOneOf(resolution, OUTPUT_REZ_HD_DSQ130, OUTPUT_REZ_HD_DSQ200);
}

// OUTPUT_REZ_EX_8K_DCI and OUTPUT_REZ_EX_8K_UHD have rasters as large but are left out:
// isResizedEightK() handles them, and they follow other availability rules.
bool isEightKClass(uint32_t resolution)
{
    return isOneOf(resolution, OUTPUT_REZ_8K, OUTPUT_REZ_UHDTV, OUTPUT_REZ_8K_2K, OUTPUT_REZ_6K);
}

std::optional<uint32_t> getResolutionLevel(uint32_t resolution)
{
    return levelIn(kLevelResolutions, resolution);
}

std::optional<uint32_t> getFringeLevel(uint32_t resolution)
{
    return levelIn(kFringeResolutions, resolution);
}

bool isResolutionAvailable(const BitstreamFormat& format, uint32_t resolution, bool hasResizerControl)
{
    // Has to come before the test below: it is what lets KA9 standard formats have the 8K-class
    // rasters, which all the others are refused.
    if (resolution == OUTPUT_REZ_FREE || format.isKA9Standard())
        return true;
    if (isEightKClass(resolution) || format.getFamily() == CameraFamily::Unknown)
        return false;

    // Small frames have no 1/16 decode, and are enlarged only when a resizer control asks for it.
    if (format.is2K() || format.isGRELLHd()) {
        // A 2K frame asked for OUTPUT_REZ_QFHD is refused without a resizer control and passes
        // this step with one. OUTPUT_REZ_SIXTEENTH is refused either way.
        const bool enlarges = isFourKFamily(resolution) || (format.is2K() && isResizedEightK(resolution));
        if (resolution == OUTPUT_REZ_SIXTEENTH || (enlarges && !hasResizerControl))
            return false;
    }

    // The fringe resolutions and the fixed rasters listed here are withheld from newer families
    // only; a resizer control makes no difference.
    const bool legacyOnly =
        getFringeLevel(resolution) || isOneOf(resolution, OUTPUT_REZ_QFHD_DSQ130, OUTPUT_REZ_HD_DSQ130,
                                              OUTPUT_REZ_4K_1K, OUTPUT_REZ_1K, OUTPUT_REZ_HK, OUTPUT_REZ_QK);
    return !(legacyOnly && format.isNewerFamily());
}

bool isHighQualityDebayerAvailable(uint32_t resolution, const BitstreamFormat& format)
{
    // Must precede the general rule, which would accept OUTPUT_REZ_2KP for every format because it
    // belongs to the 2K family.
    if (resolution == OUTPUT_REZ_2KP && format.isLegacyFamily())
        return format.is2K();
    // What remains refused includes the levels from OUTPUT_REZ_QUATER down, the rasters of 1024
    // columns and fewer, and the 8K class.
    return isOneOf(resolution, OUTPUT_REZ_FREE, OUTPUT_REZ_FULL, OUTPUT_REZ_HALF) || isResizedEightK(resolution) ||
           isFourKFamily(resolution) || isTwoKFamily(resolution);
}

} // namespace talvo_plexa
