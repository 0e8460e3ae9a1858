/*
 * Works out where the picture lands in the output and which part of the source fills it. Each
 * setup function first copies the request into a ScalingBlock, then sets the output size and
 * obtains a fractional placement, and finally lets place() round it and fit the marker inside.
 * That order matters, since the sizing step reads the de-squeeze and crop from the block.
 * computeResizeRects() later takes the finished block and repeats the fit for a given source
 * rectangle, keeping fractions for the resizer.
 */
#include "control/scaling.h"

#include "control/resolution.h"

#include <algorithm>
#include <cmath>

namespace talvo_plexa {
namespace {

/// A size in fractional pixels.
struct Extent {
    float width;
    float height;

    // Divides by the height, so callers check empty() first.
    float aspect() const { return width / height; }
    bool empty() const { return width <= 0.0f || height <= 0.0f; }
};

Extent extentOf(Size size)
{
    return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

// The tolerance is 0.1% of the reference. 1920x1012 (1.8972) thus counts as 4096x2160 (1.8963),
// while 16:9 (1.7778) does not.
bool isSameAspect(double value, double reference)
{
    constexpr double kTolerance = 0.001;
    return reference * kTolerance > std::abs(value - reference);
}

Extent desqueezed(Extent source, uint32_t desqueezeIndex)
{
    return {getDesqueezeFactor(desqueezeIndex) * source.width, source.height};
}

bool isCroppedBy(Extent picture, Size aspect)
{
    return !aspect.empty() && !picture.empty() && !isSameAspect(picture.aspect(), aspect.aspect());
}

/// The largest part of `picture` that has the given aspect.
Extent cropped(Extent picture, Size aspect)
{
    if (!isCroppedBy(picture, aspect))
        return picture;
    // Too wide a picture loses columns, too tall a one loses rows: 4096x2160 cropped to 3840:2160
    // becomes 3840x2160, and cropped to 4096:1716 becomes 4096x1716.
    if (picture.aspect() > aspect.aspect())
        return {picture.height * aspect.aspect(), picture.height};
    return {picture.width, picture.width / aspect.aspect()};
}

// The crop aspect describes the picture after de-squeezing, so the stretch comes first. With
// factor 2, a 4096x2160 source becomes 8192x2160 and then loses columns to a 4096:1716 crop;
// cropping first would take rows instead.
Extent shownExtent(Size source, const ScalingBlock& block)
{
    return cropped(desqueezed(extentOf(source), block.desqueezeIndex), block.cropAspect);
}

FloatRect centredIn(const FloatRect& outer, Extent inner)
{
    return {outer.x + (outer.width - inner.width) / 2, outer.y + (outer.height - inner.height) / 2, inner.width,
            inner.height};
}

/// Scales `picture` into the output, leaving a letterbox or a pillar-box if their aspects differ.
FloatRect fitOutputRect(Extent picture, Size output)
{
    const FloatRect whole = wholeRect(output);
    if (picture.empty() || output.empty() || isSameAspect(picture.aspect(), output.aspect()))
        return whole;
    // A 4096x2160 picture in 1920x1080 gets 1920 * 2160 / 4096 = 1012.5 rows, starting at y =
    // 33.75. In the other case, 3840x2160 in 2048x1080 gets 1920 columns, starting at x = 64.
    if (picture.aspect() > output.aspect())
        return centredIn(whole, {whole.width, whole.width * picture.height / picture.width});
    return centredIn(whole, {whole.height * picture.width / picture.height, whole.height});
}

/// The marker's rectangle within the picture. An aspect that would frame all of it is cleared.
FloatRect fitAspect(const FloatRect& picture, Size& aspect)
{
    const Extent extent{picture.width, picture.height};
    if (isCroppedBy(extent, aspect))
        return centredIn(picture, cropped(extent, aspect));
    // Writes through to the block's markerAspect, so an empty aspect there means that the marker
    // rectangle is the whole picture.
    aspect = {};
    return picture;
}

/// Sets the block's output size, and returns the placement.
FloatRect computeOutputSize(ScalingBlock& block, Size source, uint32_t resolution, Size freeSize)
{
    block.output = resolution == OUTPUT_REZ_FREE ? freeSize : getRaster(resolution);
    return fitOutputRect(shownExtent(source, block), block.output);
}

Size fringeOutputSize(const BitstreamFormat& format, uint32_t level)
{
    // The smallest fringe resolution of these types has no fringe.
    if (level == kMaxDecodeLevel && (format.is4K() || format.is2K()))
        return getRaster(OUTPUT_REZ_QKP);
    // Fringe levels are counted from a 4K frame, so OUTPUT_REZ_2KP, level 1, is level 0 of a 2K
    // frame.
    return format.getCodedSize(format.is2K() && level > 0 ? level - 1 : level);
}

/// computeOutputSize() for development, where some resolutions take their size from the frame.
FloatRect computeDefaultScaling(ScalingBlock& block, const BitstreamFormat& format, uint32_t resolution, Size freeSize,
                                bool fixedRows)
{
    if (const auto level = getResolutionLevel(resolution)) {
        // Here the output is shaped to the picture, so there is no letterbox. place() rounds the
        // returned placement in the same way as the output size, which keeps the two equal.
        const Extent picture = shownExtent(format.getActiveSize(*level), block);
        const FloatRect placement{0.0f, 0.0f, picture.width, picture.height};
        const IntRect rounded = roundRect(placement);
        block.output = {static_cast<uint32_t>(rounded.width), static_cast<uint32_t>(rounded.height)};
        return placement;
    }
    if (const auto level = getFringeLevel(resolution)) {
        block.output = fringeOutputSize(format, *level);
        // The picture fills the output; the block's de-squeeze and crop have no part in the
        // placement.
        return wholeRect(block.output);
    }
    // Uses the table's whole rows in place of a computed fit: OUTPUT_REZ_HD_DSQ200 gets 1080 - 2 *
    // 140 = 800 rows from y = 140. Newer families and callers with a resizer control take the
    // general path below.
    if (const uint32_t rows = getDesqueezeCrop(resolution); fixedRows && rows && !format.isNewerFamily()) {
        block.output = getRaster(resolution);
        return centredIn(wholeRect(block.output), extentOf({block.output.width, block.output.height - 2 * rows}));
    }
    return computeOutputSize(block, format.getActiveSize(), resolution, freeSize);
}

ScalingBlock requestOf(uint32_t resolution)
{
    ScalingBlock block;
    block.desqueezeIndex = getDesqueezeIndex(resolution);
    block.cropAspect = getFrameSize(resolution);
    return block;
}

// The control replaces the resolution's own de-squeeze and frame entirely; zeros in its crop
// aspect mean no crop, not the default one.
ScalingBlock requestOf(const PlexaControlResizer& resizer)
{
    ScalingBlock block;
    block.desqueezeIndex = resizer.desqueeze_index;
    block.cropAspect = {resizer.crop_aspect_width, resizer.crop_aspect_height};
    block.markerAspect = {resizer.marker_aspect_width, resizer.marker_aspect_height};
    block.markerThickness = resizer.marker_thickness;
    block.markerIntensity = resizer.marker_intensity;
    block.blankingLevel = resizer.blanking_level;
    return block;
}

Size freeSizeOf(const PlexaControlResizer& resizer)
{
    return {resizer.output_width, resizer.output_height};
}

void place(ScalingBlock& block, const FloatRect& placement)
{
    block.placement = roundRect(placement);
    block.markerRect = roundRect(fitAspect(placement, block.markerAspect));
}

} // namespace

ScalingBlock setupDefaultGeometry(const BitstreamFormat& format, uint32_t resolution, bool fixedRows)
{
    ScalingBlock block = requestOf(resolution);
    place(block, computeDefaultScaling(block, format, resolution, {}, fixedRows));
    return block;
}

ScalingBlock setupResizeGeometryEx(const BitstreamFormat& format, uint32_t resolution,
                                   const PlexaControlResizer& resizer)
{
    ScalingBlock block = requestOf(resizer);
    place(block, computeDefaultScaling(block, format, resolution, freeSizeOf(resizer), false));
    return block;
}

ScalingBlock setupDefaultGeometryAdjust(uint32_t inputResolution, uint32_t outputResolution)
{
    ScalingBlock block = requestOf(outputResolution);
    // An input resolution without a raster of its own gives an empty picture, for which the
    // placement is the whole output.
    place(block, computeOutputSize(block, getRaster(inputResolution), outputResolution, {}));
    return block;
}

ScalingBlock setupResizeGeometry(Size input, uint32_t resolution, const PlexaControlResizer& resizer)
{
    ScalingBlock block = requestOf(resizer);
    place(block, computeOutputSize(block, input, resolution, freeSizeOf(resizer)));
    return block;
}

// Crops in de-squeezed pixels, then divides the horizontal values by the factor to return to
// source columns. With factor 2 and a 4096:1716 crop, a 4096x2160 source shows about 5155.8 of
// 8192 columns, which is 2577.9 source columns from x = 759.05. The factor must not be zero, so
// desqueezeIndex may be at most kMaxDesqueezeIndex.
ResizeRects computeResizeRects(const FloatRect& source, const ScalingBlock& scaling)
{
    const float factor = getDesqueezeFactor(scaling.desqueezeIndex);
    const Extent whole = desqueezed({source.width, source.height}, scaling.desqueezeIndex);
    const Extent shown = cropped(whole, scaling.cropAspect);
    const FloatRect sourceRect{source.x + (whole.width - shown.width) / factor / 2,
                               source.y + (whole.height - shown.height) / 2, shown.width / factor, shown.height};
    return {sourceRect, fitOutputRect(shown, scaling.output)};
}

bool isIdentityResize(Size frame, Size output, const ResizeRects& rects)
{
    const auto agree = [&](float FloatRect::*value) {
        return std::abs(rects.source.*value - rects.dest.*value) < kPixelTolerance;
    };
    // Equal rectangles are not enough: if the frame and output sizes differ, the picture still has
    // to be moved into a buffer of another size.
    return frame == output && agree(&FloatRect::x) && agree(&FloatRect::y) && agree(&FloatRect::width) &&
           agree(&FloatRect::height);
}

FloatRect wholeRect(Size size)
{
    return {0.0f, 0.0f, static_cast<float>(size.width), static_cast<float>(size.height)};
}

} // namespace talvo_plexa
