// The output formats. Each has a writer for a run and one for a pixel, starting at pixel `x` of the line, and a way
// to fill `width` pixels with super black: code 0 whatever the levels, opaque alpha and neutral chroma.
//
// Integer codes are clamped while still floats, and NaN gives 0. Runs round to nearest with ties to even, and single
// pixels round halves up, as do all 8-bit codes.
#pragma once

#include "colorconv/kernels/converters.h"

namespace talvo_plexa {

void writeRgbF32(const PlanarConverter& out, uint32_t x, ConstPixelRun run);
void writeRgbF32(const PlanarConverter& out, uint32_t x, const Pixel& pixel);
void writeRgbF16(const PlanarConverter& out, uint32_t x, ConstPixelRun run);
void writeRgbF16(const PlanarConverter& out, uint32_t x, const Pixel& pixel);
void writeRgbU16(const PlanarConverter& out, uint32_t x, ConstPixelRun run);
void writeRgbU16(const PlanarConverter& out, uint32_t x, const Pixel& pixel);
void writeRgbU16Packed(const PackedConverter& out, uint32_t x, ConstPixelRun run);
void writeRgbU16Packed(const PackedConverter& out, uint32_t x, const Pixel& pixel);
void writeRgbaU16Packed(const PackedConverter& out, uint32_t x, ConstPixelRun run);
void writeRgbaU16Packed(const PackedConverter& out, uint32_t x, const Pixel& pixel);
void writeRgba8(const PackedConverter& out, uint32_t x, ConstPixelRun run);
void writeRgba8(const PackedConverter& out, uint32_t x, const Pixel& pixel);
void writeBgra8(const PackedConverter& out, uint32_t x, ConstPixelRun run);
void writeBgra8(const PackedConverter& out, uint32_t x, const Pixel& pixel);
void writeBgraF32(const PackedConverter& out, uint32_t x, ConstPixelRun run);
void writeBgraF32(const PackedConverter& out, uint32_t x, const Pixel& pixel);
void writeYuv444U16(const Yuv444OutputConverter& out, uint32_t x, ConstPixelRun run);
void writeYuv444U16(const Yuv444OutputConverter& out, uint32_t x, const Pixel& pixel);

// A pair of pixels gets the chroma of its first.
void writeYuv422U16(const Yuv422Converter& out, uint32_t x, ConstPixelRun run);
void writeYuv422U16(const Yuv422Converter& out, uint32_t x, const Pixel& pixel);
void writeV210(const V210Converter& out, uint32_t x, ConstPixelRun run);

void writeR210(const PackedConverter& out, uint32_t x, ConstPixelRun run);

void fillBlackRgbF32(const PlanarConverter& out, uint32_t width);
void fillBlackRgb16(const PlanarConverter& out, uint32_t width);
void fillBlackRgbU16Packed(const PackedConverter& out, uint32_t width);
void fillBlackRgbaU16Packed(const PackedConverter& out, uint32_t width);
void fillBlackRgba8(const PackedConverter& out, uint32_t width);
void fillBlackBgraF32(const PackedConverter& out, uint32_t width);
void fillBlackR210(const PackedConverter& out, uint32_t width);
void fillBlackYuv444U16(const Yuv444OutputConverter& out, uint32_t width);
void fillBlackYuv422U16(const Yuv422Converter& out, uint32_t width);
void fillBlackV210(const V210Converter& out, uint32_t width);

/// An output format, as `lineJob` takes it. One whose lines are whole groups needs no writer for single pixels.
template <VideoFormat Format, class Out, void (*FillBlack)(const Out&, uint32_t),
          void (*WriteRun)(const Out&, uint32_t, ConstPixelRun),
          void (*WritePixel)(const Out&, uint32_t, const Pixel&) = nullptr>
struct LineWriter {
    using Converter = Out;
    static constexpr VideoFormat kFormat = Format;
    static constexpr auto fillBlack = FillBlack;
    static constexpr auto writeRun = WriteRun;
    static constexpr auto writePixel = WritePixel;
};

using RgbF32Writer = LineWriter<VideoFormat::RgbF32, PlanarConverter, fillBlackRgbF32, writeRgbF32, writeRgbF32>;
using RgbF16Writer = LineWriter<VideoFormat::RgbF16, PlanarConverter, fillBlackRgb16, writeRgbF16, writeRgbF16>;
using RgbU16Writer = LineWriter<VideoFormat::RgbU16, PlanarConverter, fillBlackRgb16, writeRgbU16, writeRgbU16>;
using RgbU16PackedWriter =
    LineWriter<VideoFormat::RgbU16Packed, PackedConverter, fillBlackRgbU16Packed, writeRgbU16Packed, writeRgbU16Packed>;
using RgbaU16PackedWriter = LineWriter<VideoFormat::RgbaU16Packed, PackedConverter, fillBlackRgbaU16Packed,
                                       writeRgbaU16Packed, writeRgbaU16Packed>;
using Rgba8Writer = LineWriter<VideoFormat::Rgba8, PackedConverter, fillBlackRgba8, writeRgba8, writeRgba8>;
using Bgra8Writer = LineWriter<VideoFormat::Bgra8, PackedConverter, fillBlackRgba8, writeBgra8, writeBgra8>;
using BgraF32Writer = LineWriter<VideoFormat::BgraF32, PackedConverter, fillBlackBgraF32, writeBgraF32, writeBgraF32>;
using Yuv444U16Writer =
    LineWriter<VideoFormat::Yuv444U16, Yuv444OutputConverter, fillBlackYuv444U16, writeYuv444U16, writeYuv444U16>;
using Yuv422U16Writer =
    LineWriter<VideoFormat::Yuv422U16, Yuv422Converter, fillBlackYuv422U16, writeYuv422U16, writeYuv422U16>;
using R210Writer = LineWriter<VideoFormat::R210, PackedConverter, fillBlackR210, writeR210>;
using V210Writer = LineWriter<VideoFormat::V210, V210Converter, fillBlackV210, writeV210>;

} // namespace talvo_plexa
