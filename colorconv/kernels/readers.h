// The input formats. Each has a reader for a run and one for a pixel, which deliver the same RGB values, starting at
// pixel `x` of the line. They need no alignment, read nothing outside the line and clamp nothing.
#pragma once

#include "colorconv/kernels/converters.h"

namespace talvo_plexa {

// A run of these three may start at any pixel.
void readRgbF32(const PlanarConverter& in, uint32_t x, PixelRun run);
void readRgbF32(const PlanarConverter& in, uint32_t x, Pixel& pixel);
void readRgbU16(const PlanarConverter& in, uint32_t x, PixelRun run);
void readRgbU16(const PlanarConverter& in, uint32_t x, Pixel& pixel);
void readYuv422U16(const Yuv422Converter& in, uint32_t x, PixelRun run);
void readYuv422U16(const Yuv422Converter& in, uint32_t x, Pixel& pixel);

// A run of these starts at a multiple of `kMaxRunPixels`, as it does unless the line is mirrored.
void readYuv422U16SemiPlanar(const Yuv422SemiPlanarInputConverter& in, uint32_t x, PixelRun run);
void readYuv422U16SemiPlanar(const Yuv422SemiPlanarInputConverter& in, uint32_t x, Pixel& pixel);
void readV210(const V210Converter& in, uint32_t x, PixelRun run);
void readV210(const V210Converter& in, uint32_t x, Pixel& pixel);
void readAyuv16(const AyuvInputConverter& in, uint32_t x, PixelRun run);
void readAyuv16(const AyuvInputConverter& in, uint32_t x, Pixel& pixel);
void readR10k(const VideoRangeConverter& in, uint32_t x, PixelRun run);
void readR10k(const VideoRangeConverter& in, uint32_t x, Pixel& pixel);
void readArgb16(const VideoRangeConverter& in, uint32_t x, PixelRun run);
void readArgb16(const VideoRangeConverter& in, uint32_t x, Pixel& pixel);

/// An input format, as `lineJob` takes it.
template <VideoFormat Format, class In, void (*ReadRun)(const In&, uint32_t, PixelRun),
          void (*ReadPixel)(const In&, uint32_t, Pixel&)>
struct LineReader {
    using Converter = In;
    static constexpr VideoFormat kFormat = Format;
    static constexpr auto readRun = ReadRun;
    static constexpr auto readPixel = ReadPixel;
};

using RgbF32Reader = LineReader<VideoFormat::RgbF32, PlanarConverter, readRgbF32, readRgbF32>;
using RgbU16Reader = LineReader<VideoFormat::RgbU16, PlanarConverter, readRgbU16, readRgbU16>;
using Yuv422U16Reader = LineReader<VideoFormat::Yuv422U16, Yuv422Converter, readYuv422U16, readYuv422U16>;
using Yuv422U16SemiPlanarReader = LineReader<VideoFormat::Yuv422U16SemiPlanar, Yuv422SemiPlanarInputConverter,
                                             readYuv422U16SemiPlanar, readYuv422U16SemiPlanar>;
using V210Reader = LineReader<VideoFormat::V210, V210Converter, readV210, readV210>;
using Ayuv16Reader = LineReader<VideoFormat::Ayuv16, AyuvInputConverter, readAyuv16, readAyuv16>;
using R10kReader = LineReader<VideoFormat::R10k, VideoRangeConverter, readR10k, readR10k>;
using Argb16Reader = LineReader<VideoFormat::Argb16, VideoRangeConverter, readArgb16, readArgb16>;

template <class... Readers>
struct ReaderList {
};
using InputReaders = ReaderList<RgbF32Reader, RgbU16Reader, Yuv422U16Reader, Yuv422U16SemiPlanarReader, V210Reader,
                                Ayuv16Reader, R10kReader, Argb16Reader>;

/// How the reader of an input format maps its codes to values: `codes` those of RGB or Y, `chroma` those of Cb and Cr,
/// whose black is the neutral code. The device reads with these, so that both engines read alike.
struct InputLevels {
    Levels codes{0.0f, 1.0f};
    Levels chroma{0.0f, 1.0f};
};

/// For a format of `InputReaders`, at the levels that a block gives. Other formats get 0 and 1.
InputLevels getInputLevels(VideoFormat format, uint16_t black, uint16_t white);

} // namespace talvo_plexa
