// What each `proc_pattern` of the fixed-ratio resizers stands for.
#pragma once

#include "pipeline/video_format.h"
#include "resize/filter_table.h"
#include "resize/resizer.h"

#include <optional>

namespace talvo_plexa {

/// A pair of a horizontal and a vertical filter.
enum class ResizeFamily : uint32_t {
    HalfVertical = 0,
    Half = 1,
    FourToThree = 2,
    SixteenToFifteen = 3,
    ThirtyTwoToFifteen = 4,
    Dsq130 = 5,      ///< 27:26 across and 27:20 down: the 1.3 de-squeeze.
    Dsq200 = 6,      ///< 27:40 across and 27:20 down: the 2.0 de-squeeze.
    VerticalDsq = 7, ///< 27:20 down only.
};

struct FamilyFilters {
    const FilterTable* horizontal = nullptr;
    const FilterTable* vertical = nullptr;
};

FamilyFilters getFamilyFilters(ResizeFamily family);

struct ResizePattern {
    uint32_t number;
    int width, height;                  ///< Of the output, bars included.
    int regionWidth, regionHeight;      ///< Of the centred part of the input that is used.
    std::optional<ResizeFamily> family; ///< None for a crop.
    int barRows = 0;                    ///< Black rows above the picture, and as many below it.
};

/// The patterns of the CPU and of the device, which are not quite the same set; null for any other number.
const ResizePattern* getCpuResizePattern(uint32_t number);
const ResizePattern* getResizePattern(uint32_t number);

/// A pattern laid over an input that is large enough for it.
struct ResizeJob {
    ResizeJob() = default;
    ResizeJob(const ResizePattern& pattern, const VideoBufferDesc& input, const ResizerParam& param);

    /// The input line under the first or last vertical tap of a picture row; it may lie outside the frame.
    int firstLine(int row) const { return cropTop + filters.vertical->firstTap(row); }
    int lastLine(int row) const { return cropTop + filters.vertical->lastTap(row); }

    std::optional<ResizeFamily> family; ///< None, and no filters, for a crop.
    FamilyFilters filters;
    VideoFormat srcFormat = VideoFormat::None;
    int bytesPerSample = 0; ///< Of the input.
    int srcWidth = 0, srcHeight = 0;
    int cropLeft = 0, cropTop = 0; ///< Where the region starts in the input.
    int lastColumn = 0;            ///< The last one that a horizontal filter reads; it repeats beyond.
    int dstWidth = 0;
    int dstHeight = 0; ///< The picture rows between the bars.
    int barRows = 0;
    float black = 0, invRange = 0; ///< A 16-bit sample x is filtered as (x - black) * invRange.
};

} // namespace talvo_plexa
