// What a reader or a writer knows of its line: where it starts, and how its codes relate to the values 0 and 1.
// A converter does not change: every call names the pixel at which it starts.
#pragma once

#include "colorconv/pixel_block.h"

#include <cstddef>

namespace talvo_plexa {

/// The input or the output side of one line, from which every converter is made.
struct LineSide {
    PerPlane<std::byte*> planes;
    uint16_t black;
    uint16_t white;
    const Matrix33& matrix; ///< From YCbCr on the input side, to YCbCr on the output side.
};

/// Maps codes to values and back. Nothing is clamped.
struct Levels {
    float black;
    float range;
    float inverseRange = 1.0f / range;

    template <class Value>
    TALVO_PLEXA_INLINE Value toValue(Value code) const
    {
        return (code - black) * inverseRange;
    }
    template <class Value>
    TALVO_PLEXA_INLINE Value toCode(Value value) const
    {
        return value * range + black;
    }
};

/// Three planes of RGB.
struct PlanarConverter {
    PerPlane<std::byte*> planes;
    Levels levels;

    explicit PlanarConverter(const LineSide& side);

    template <class Sample>
    Sample* samples(int plane) const
    {
        return reinterpret_cast<Sample*>(planes[plane]);
    }
};

/// One plane of RGB.
struct PackedConverter {
    std::byte* line;
    Levels levels;

    explicit PackedConverter(const LineSide& side);

    template <class Unit>
    Unit* units() const
    {
        return reinterpret_cast<Unit*>(line);
    }
};

/// The levels of the 10-bit RGB inputs, which are given on the video scale: 64 and 940 mean the codes 0 and 1023. They
/// are worked out in double precision: the black is rounded to a float, and the range is what remains from it up to
/// the white, so that a narrow pair high on the scale keeps its span. Both engines read those inputs with these.
Levels getVideoRangeLevels(uint16_t black, uint16_t white);

/// For the 10-bit RGB inputs, with the levels of `getVideoRangeLevels`.
struct VideoRangeConverter : PackedConverter {
    explicit VideoRangeConverter(const LineSide& side);
};

/// One or three planes of YCbCr; `levels` are those of Y. The white level tells 8-, 10- and 16-bit codes apart.
struct YCbCrConverter : PlanarConverter {
    float maxCode;
    Levels chroma; ///< Its black is the neutral code.
    Matrix33 matrix;

    explicit YCbCrConverter(const LineSide& side);

    template <class Value>
    TALVO_PLEXA_INLINE Rgb<Value> toRgb(Value y, Value cb, Value cr) const
    {
        return multiply(matrix, Rgb<Value>{levels.toValue(y), chroma.toValue(cb), chroma.toValue(cr)});
    }
    /// Not yet rounded or limited.
    template <class Value>
    TALVO_PLEXA_INLINE Rgb<Value> toCodes(const Rgb<Value>& pixel) const
    {
        const Rgb<Value> yCbCr = multiply(matrix, pixel);
        return {levels.toCode(yCbCr[0]), chroma.toCode(yCbCr[1]), chroma.toCode(yCbCr[2])};
    }
};

/// Its samples hold 10-bit codes in their upper bits, whatever the levels, so its chroma is neutral at code 512.
struct AyuvInputConverter : YCbCrConverter {
    explicit AyuvInputConverter(const LineSide& side);
};

using V210Converter = YCbCrConverter;
using Yuv422Converter = YCbCrConverter;
using Yuv422SemiPlanarInputConverter = YCbCrConverter;
using Yuv444OutputConverter = YCbCrConverter;

constexpr uint32_t kMaxCode10 = 1023;
/// From a 10-bit code to the top of a 16-bit sample.
constexpr float kCode10To16 = 64.0f;

/// Six pixels of v210 fill four words, with three codes in each, from the low bits up:
///
///     Cb0 Y0 Cr0 | Y1 Cb2 Y2 | Cr2 Y3 Cb4 | Y4 Cr4 Y5
constexpr uint32_t kV210UnitPixels = 6;

} // namespace talvo_plexa
