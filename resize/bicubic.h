// Puts a rectangle of the source frame onto a rectangle of a raster of any size.
#pragma once

#include "pipeline/cpu_features.h"
#include "pipeline/module.h"
#include "pipeline/rect.h"

namespace talvo_plexa {

struct BicubicParam {
    float coef = -0.5f; ///< The Keys coefficient.
    uint32_t srcWidth = 0;
    uint32_t srcHeight = 0;
    IntRect srcRect; ///< `roundRect(srcRectF)`.
    FloatRect srcRectF;
    uint32_t dstWidth = 0;
    uint32_t dstHeight = 0;
    IntRect dstRect; ///< `roundRect(dstRectF)`.
    FloatRect dstRectF;
    uint32_t threads = 1;
    uint32_t linesPerChunk = 0; ///< Rows that a worker takes at a time; 0 for equal shares.
    /// On the host, a rescaling may read `RgbU16` or `RgbF32` itself, as if the packing into `RgbaF32` had come first,
    /// with these levels for 16-bit codes.
    bool readsPlanes = false;
    uint32_t black = 0;
    uint32_t white = 0;
};

/// A run of columns of the source frame.
struct ColumnSpan {
    uint32_t first = 0;
    uint32_t count = 0;

    bool operator==(const ColumnSpan&) const = default;
};

/// The columns of the source frame that a rescaling's taps reach, never none. A device samples an image of these
/// alone, since its images can be narrower than the frame.
ColumnSpan getBicubicImageColumns(const BicubicParam& param);

/// When the two rectangles are the same whole pixels in size (`isSameIntegralRect`), crops `RgbU16` or `RgbF32`.
/// Otherwise rescales `RgbaF32`, or planes with `readsPlanes` on the host, to `RgbF32` with a Keys cubic, corner onto
/// corner. The rest of the raster is zero. An image on a device holds the columns `getBicubicImageColumns` alone, an
/// `RgbaF32` stripe on the host all of them. On the host the rows are read where the source stripes lie, without
/// margins, so that the first module of a chain may read the caller's planes.
ModulePtr createBicubic();

/// What an initialised bicubic on the host blends planes with: AVX where the processor has it, otherwise SSE2, which
/// also serves RGBA pixels and crops.
InstructionSet getBicubicInstructionSet(const ICoreModule& bicubic);

} // namespace talvo_plexa
