/*
 * Works out, once for each side of a line, the black code and the range by which samples map to 0
 * and 1. RGB takes the levels as given or stretched from the video scale, while YCbCr adds
 * separate levels for its chroma.
 */
#include "colorconv/kernels/converters.h"

namespace talvo_plexa {
namespace {

Levels getLevels(const LineSide& side)
{
    return {toFloat(side.black), toFloat(side.white) - toFloat(side.black)};
}

double toFullRange(uint16_t videoLevel)
{
    // 64 gives 0, 940 gives 1023, and a code below 64 comes out negative.
    constexpr double kVideoBlack = 64, kVideoRange = 876;
    return (videoLevel - kVideoBlack) / kVideoRange * kMaxCode10;
}

float getMaxCode(uint16_t white)
{
    return white <= UINT8_MAX ? UINT8_MAX : white <= kMaxCode10 ? kMaxCode10 : UINT16_MAX;
}

/// With video levels, which a black above 0 implies, chroma reaches 240 where Y reaches 235.
float getChromaRange(const LineSide& side)
{
    // For 64 and 940 this gives 940 * 240 / 235 - 64 = 896, so chroma spans 512 ± 448.
    constexpr float kChromaHeadroom = 240.0f / 235.0f;
    return side.black != 0 ? toFloat(side.white) * kChromaHeadroom - toFloat(side.black) : toFloat(side.white);
}

} // namespace

PlanarConverter::PlanarConverter(const LineSide& side) : planes(side.planes), levels(getLevels(side)) {}

PackedConverter::PackedConverter(const LineSide& side) : line(side.planes[0]), levels(getLevels(side)) {}

Levels getVideoRangeLevels(uint16_t black, uint16_t white)
{
    const auto code = static_cast<float>(toFullRange(black));
    return {code, static_cast<float>(toFullRange(white) - code)};
}

VideoRangeConverter::VideoRangeConverter(const LineSide& side) : PackedConverter(side)
{
    levels = getVideoRangeLevels(side.black, side.white);
}

YCbCrConverter::YCbCrConverter(const LineSide& side)
    : PlanarConverter(side), maxCode(getMaxCode(side.white)), chroma{(maxCode + 1) / 2, getChromaRange(side)},
      matrix(side.matrix)
{
}

AyuvInputConverter::AyuvInputConverter(const LineSide& side) : YCbCrConverter(side)
{
    // The base took the neutral code from the white level; range and inverse range stay valid.
    chroma.black = (kMaxCode10 + 1) / 2;
}

} // namespace talvo_plexa
