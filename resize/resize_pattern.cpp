/*
 * Turns a pattern number into a crop or resize and lays it over a given input. One table serves
 * both lookups: the CPU one searches it directly, while the other first refuses or renames a few
 * numbers. A ResizeJob built from the entry centres the region in the input, takes the bars off
 * the picture height and, for a resize, attaches the filters and the sample scaling.
 */
#include "resize/resize_pattern.h"

#include "resize/filter_tables.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

using enum ResizeFamily;

constexpr ResizePattern crop(uint32_t number, int width, int height)
{
    return {number, width, height, width, height};
}

constexpr ResizePattern kPatterns[] = {
    crop(1, 4096, 2160),
    crop(2, 3840, 2160),
    crop(3, 2048, 1080),
    crop(4, 1920, 1080),
    crop(5, 1024, 540),
    crop(6, 512, 270),
    crop(7, 256, 135),
    {8, 2048, 1080, 4096, 2160, Half},
    {9, 1920, 1080, 3840, 2160, Half},
    {10, 1920, 1080, 4096, 2160, ThirtyTwoToFifteen, 34},
    {11, 1920, 1080, 2048, 1080, SixteenToFifteen, 34},
    crop(12, 8192, 4320),
    crop(13, 7680, 4320),
    {14, 4096, 2160, 8192, 4320, Half},
    {15, 3840, 2160, 7680, 4320, Half},
    crop(16, 6144, 3240),
    {17, 6144, 3240, 8192, 4320, FourToThree},
    {18, 8320, 2204, 8320, 4408, HalfVertical},
    {19, 8192, 2160, 8192, 4320, HalfVertical},
    {20, 4160, 1102, 4160, 2204, HalfVertical},
    {21, 4096, 1080, 4096, 2160, HalfVertical},
    {22, 1920, 1080, 1994, 1080, Dsq130, 140},
    {23, 1920, 1080, 1920, 1080, VerticalDsq, 140},
    {24, 1920, 1080, 1296, 1080, Dsq200, 140},
    {28, 3840, 2160, 3988, 2160, Dsq130, 280},
    {29, 3840, 2160, 3840, 2160, VerticalDsq, 280},
    {30, 3840, 2160, 2592, 2160, Dsq200, 280},
    {31, 3840, 2160, 4096, 2160, SixteenToFifteen, 68},
    crop(32, 1280, 720),
    crop(33, 640, 360),
};

// The kernels write rows in whole vectors.
static_assert(std::ranges::all_of(kPatterns, [](const ResizePattern& pattern) { return pattern.width % 8 == 0; }));

} // namespace

FamilyFilters getFamilyFilters(ResizeFamily family)
{
    // The three families that go 27:20 down share one vertical table. An axis that keeps its size
    // gets kUnfiltered and not null, so that the job can follow either pointer.
    switch (family) {
    case HalfVertical: return {&kUnfiltered, &kVertical2to1};
    case Half: return {&kHorizontal2to1, &kVertical2to1};
    case FourToThree: return {&kHorizontal4to3, &kVertical4to3};
    case SixteenToFifteen: return {&kHorizontal16to15, &kVertical16to15};
    case ThirtyTwoToFifteen: return {&kHorizontal32to15, &kVertical32to15};
    case Dsq130: return {&kHorizontal27to26, &kVertical27to20};
    case Dsq200: return {&kHorizontal27to40, &kVertical27to20};
    case VerticalDsq: return {&kUnfiltered, &kVertical27to20};
    }
    return {};
}

const ResizePattern* getCpuResizePattern(uint32_t number)
{
    const auto* pattern = std::ranges::find(kPatterns, number, &ResizePattern::number);
    return pattern != std::end(kPatterns) ? pattern : nullptr;
}

const ResizePattern* getResizePattern(uint32_t number)
{
    // Numbers 25 and 27 find the entries of 22 and 24, so the number in the result is then not the
    // one asked for.
    switch (number) {
    case 23:
    case 29:
    case 31: return nullptr;
    case 25: return getCpuResizePattern(22);
    case 27: return getCpuResizePattern(24);
    default: return getCpuResizePattern(number);
    }
}

// The input must be at least as large as the region, or the offsets turn negative. Pattern 10 on
// 4096 x 2160 starts at 0, 0 and has 1080 - 2 * 34 = 1012 picture rows.
ResizeJob::ResizeJob(const ResizePattern& pattern, const VideoBufferDesc& input, const ResizerParam& param)
    : family(pattern.family), srcFormat(input.format), bytesPerSample(static_cast<int>(getUnitBytes(input.format, 0))),
      srcWidth(static_cast<int>(input.plane[0].width)), srcHeight(static_cast<int>(input.plane[0].height)),
      cropLeft((srcWidth - pattern.regionWidth) / 2), cropTop((srcHeight - pattern.regionHeight) / 2),
      dstWidth(pattern.width), dstHeight(pattern.height - 2 * pattern.barRows), barRows(pattern.barRows)
{
    // A crop keeps null filters, so nothing below may run for it.
    if (!family)
        return;

    filters = getFamilyFilters(*family);
    const int regionEnd = cropLeft + pattern.regionWidth;
    // Pattern 9 on 4096 columns uses columns 128 to 3967. If the filter needs a right margin of at
    // most 128, it may read on to 4095; otherwise 3967 repeats.
    lastColumn = (srcWidth - regionEnd < filters.horizontal->minRightMargin ? regionEnd : srcWidth) - 1;
    if (srcFormat == VideoFormat::RgbU16) {
        black = static_cast<float>(param.black);
        invRange = 1.0f / (static_cast<float>(param.white) - black);
    }
}

} // namespace talvo_plexa
