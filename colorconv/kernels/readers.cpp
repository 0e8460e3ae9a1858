/*
 * Decodes runs of four-pixel blocks, or single pixels, from a line of each input format into RGB
 * values. The run readers load four lanes at a time, through `readBlocks` except for v210; the
 * pixel readers serve what is left after the last whole group. R10k, Argb16 and Ayuv16 share one
 * templated decoder between both paths, so a change to it reaches both. The converter supplies the
 * line's start and its levels, and for YCbCr the matrix too. `getInputLevels` asks the same
 * converters for their levels without touching a line.
 */
#include "colorconv/kernels/readers.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

/// Fills the run with `readBlock(in, x)`. `in` is a copy, so that its constants can stay in registers.
template <class Converter, class ReadBlock>
TALVO_PLEXA_INLINE void readBlocks(const Converter in, size_t x, PixelRun run, ReadBlock readBlock)
{
    for (PixelBlock& block : run) {
        block = readBlock(in, x);
        x += kBlockPixels;
    }
}

/// Also asks for the samples one run further on, which then arrive while the stages work on this run. They may lie
/// beyond the plane: a prefetch reads nothing and cannot fault.
template <class Sample>
TALVO_PLEXA_INLINE Float4 loadAndPrefetch(const Sample* samples)
{
    // The address is worked out as an integer because pointer arithmetic beyond the array would be
    // undefined, even if nothing were read there.
    const uintptr_t nextRun = reinterpret_cast<uintptr_t>(samples) + kMaxRunPixels * sizeof(Sample);
    __builtin_prefetch(reinterpret_cast<const void*>(nextRun));
    return SseLanes::load(samples);
}

Word4 loadWords(const uint32_t* words)
{
    return Word4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)));
}

/// The first and the second words of four pixels of two words each.
std::array<Word4, 2> loadWordPairs(const uint32_t* words)
{
    // The casts only relabel the bits so that float shuffles can sort them: words 0 to 7 become 0,
    // 2, 4, 6 and 1, 3, 5, 7.
    const Float4 front = Float4(loadWords(words)), back = Float4(loadWords(words + 4));
    return {Word4(SseLanes::evens(front, back)), Word4(SseLanes::odds(front, back))};
}

template <class Word>
auto getCode10(Word word, uint32_t lowestBit)
{
    return toFloat(word >> lowestBit & kMaxCode10);
}

/// The chroma of the pixels from `x` on, odd or even, out of a line with one sample for each pair.
Float4 loadChromaOfPairs(const uint16_t* line, size_t x)
{
    // Two overlapping loads cover both parities. From x = 4 they fetch samples 2, 3 and 2, 3,
    // which interleave to 2, 2, 3, 3; from x = 5 they fetch 2, 3 and 3, 4, which give 2, 3, 3, 4.
    const __m128i samples = _mm_unpacklo_epi16(_mm_loadu_si32(line + x / 2), _mm_loadu_si32(line + (x + 1) / 2));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(samples, _mm_setzero_si128()));
}

template <class Word>
TALVO_PLEXA_INLINE auto decodeR10k(const Levels& levels, Word bigEndian)
{
    const Word word = swapBytes(bigEndian);
    // After the swap, red, green and blue start at bits 22, 12 and 2; the two lowest bits are
    // ignored.
    return perChannel([&](int c) { return levels.toValue(getCode10(word, 22 - 10 * c)); });
}

/// Only the top ten bits of each big-endian sample count.
template <class Word>
TALVO_PLEXA_INLINE auto decodeArgb16(const Levels& levels, Word alphaRed, Word greenBlue)
{
    // After the swap, the first sample of each word is in the upper half. A code's lowest bit is
    // thus 16 + 6 = 22 there and 6 in the lower half.
    return std::array{levels.toValue(getCode10(swapBytes(alphaRed), 6)),
                      levels.toValue(getCode10(swapBytes(greenBlue), 22)),
                      levels.toValue(getCode10(swapBytes(greenBlue), 6))};
}

/// The six bits below each 10-bit code count as its fraction.
template <class Word>
TALVO_PLEXA_INLINE auto decodeAyuv16(const AyuvInputConverter& in, Word alphaY, Word cbCr)
{
    // Dividing after the conversion to float keeps the fraction: a sample of 32800 becomes 512.5.
    return in.toRgb(toFloat(alphaY >> 16) / kCode10To16, toFloat(cbCr & 0xFFFF) / kCode10To16,
                    toFloat(cbCr >> 16) / kCode10To16);
}

/// Two units of v210, which are three blocks.
TALVO_PLEXA_INLINE std::array<PixelBlock, 3> decodeV210(const V210Converter& in, const uint32_t* words)
{
    // Lane n of each result comes from word n of the unit, so the low codes of the first unit are
    // Cb0, Y1, Cr2, Y4, the middle ones Y0, Cb2, Y3, Cr4 and the high ones Cr0, Y2, Cb4, Y5. The
    // picks below put them back in pixel order, with each chroma sample used for two pixels. The
    // middle block straddles both units: its Y is Y4 and Y5 of the first, then the first two of
    // the second.
    const auto getCodes = [](Word4 unit) { return perChannel([&](int k) { return getCode10(unit, 10 * k); }); };
    const auto [low0, mid0, high0] = getCodes(loadWords(words));
    const auto [low1, mid1, high1] = getCodes(loadWords(words + 4));
    return {in.toRgb(pickLanes<0, 1, 1, 2>(mid0, low0, high0, mid0), repeatLanes<0, 1>(low0, mid0),
                     repeatLanes<0, 2>(high0, low0)),
            in.toRgb(pickLanes<3, 3, 0, 1>(low0, high0, mid1, low1), repeatLanes<2, 0>(high0, low1),
                     repeatLanes<3, 0>(mid0, high1)),
            in.toRgb(pickLanes<1, 2, 3, 3>(high1, mid1, low1, high1), repeatLanes<1, 2>(mid1, high1),
                     repeatLanes<2, 3>(low1, mid1))};
}

InputLevels getLevelsOf(const PlanarConverter& in)
{
    return {.codes = in.levels};
}
InputLevels getLevelsOf(const PackedConverter& in)
{
    return {.codes = in.levels};
}
// Ayuv16's converter also lands here rather than in the planar overload, because this is its
// nearer base; its own neutral code is therefore kept.
InputLevels getLevelsOf(const YCbCrConverter& in)
{
    return {.codes = in.levels, .chroma = in.chroma};
}

} // namespace

InputLevels getInputLevels(VideoFormat format, uint16_t black, uint16_t white)
{
    // A converter of no line, made as each line's is, so that the levels are those of the readers themselves.
    static constexpr Matrix33 kNoMatrix{};
    // The planes are null, which is harmless as the constructors only copy them.
    const LineSide side{{}, black, white, kNoMatrix};
    InputLevels levels;
    const auto take = [&]<class Reader>() {
        if (Reader::kFormat == format)
            levels = getLevelsOf(typename Reader::Converter(side));
    };
    // Tries each reader in turn; if none has the format, `levels` keeps its defaults.
    [&]<class... Readers>(ReaderList<Readers...>) { (take.template operator()<Readers>(), ...); }(InputReaders{});
    return levels;
}

void readRgbF32(const PlanarConverter& in, uint32_t x, PixelRun run)
{
    // Float samples already are the values, so the levels play no part.
    readBlocks(in, x, run, [](const PlanarConverter& line, size_t at) {
        return perChannel([&](int c) { return loadAndPrefetch(line.samples<float>(c) + at); });
    });
}

void readRgbF32(const PlanarConverter& in, uint32_t x, Pixel& pixel)
{
    pixel = perChannel([&](int c) { return in.samples<float>(c)[x]; });
}

void readRgbU16(const PlanarConverter& in, uint32_t x, PixelRun run)
{
    readBlocks(in, x, run, [](const PlanarConverter& line, size_t at) {
        return perChannel([&](int c) { return line.levels.toValue(loadAndPrefetch(line.samples<uint16_t>(c) + at)); });
    });
}

void readRgbU16(const PlanarConverter& in, uint32_t x, Pixel& pixel)
{
    pixel = perChannel([&](int c) { return in.levels.toValue(toFloat(in.samples<uint16_t>(c)[x])); });
}

void readYuv422U16(const Yuv422Converter& in, uint32_t x, PixelRun run)
{
    readBlocks(in, x, run, [](const Yuv422Converter& line, size_t at) {
        return line.toRgb(SseLanes::load(line.samples<uint16_t>(0) + at),
                          loadChromaOfPairs(line.samples<uint16_t>(1), at),
                          loadChromaOfPairs(line.samples<uint16_t>(2), at));
    });
}

void readYuv422U16(const Yuv422Converter& in, uint32_t x, Pixel& pixel)
{
    // The explicit `float` matters: deduced from the samples, the type would be `uint16_t`, and
    // the values between 0 and 1 would lose their fractions.
    pixel = in.toRgb<float>(in.samples<uint16_t>(0)[x], in.samples<uint16_t>(1)[x / 2], in.samples<uint16_t>(2)[x / 2]);
}

void readYuv422U16SemiPlanar(const Yuv422SemiPlanarInputConverter& in, uint32_t x, PixelRun run)
{
    readBlocks(in, x, run, [](const Yuv422SemiPlanarInputConverter& line, size_t at) {
        const auto [y, cb, cr] = perChannel([&](int p) { return SseLanes::load(line.samples<uint16_t>(p) + at); });
        return line.toRgb(y, repeatLanes<0, 2>(cb, cb), repeatLanes<1, 3>(cr, cr));
    });
}

void readYuv422U16SemiPlanar(const Yuv422SemiPlanarInputConverter& in, uint32_t x, Pixel& pixel)
{
    // Rounds down to the pair's Cb, with its Cr next to it: pixels 4 and 5 both use samples 4 and
    // 5.
    const uint16_t* chroma = in.samples<uint16_t>(1) + x / 2 * 2;
    pixel = in.toRgb<float>(in.samples<uint16_t>(0)[x], chroma[0], chroma[1]);
}

void readV210(const V210Converter& in, uint32_t x, PixelRun run)
{
    const V210Converter line = in;
    // Four words hold six pixels, so x = 48 starts at word 32. The division drops any remainder: a
    // run has to start on a unit, or its pixels would come from the unit's beginning.
    const uint32_t* words = line.samples<uint32_t>(0) + x / kV210UnitPixels * 4;
    size_t i = 0;
    // Three blocks are twelve pixels, or two units of four words, hence the step of eight words.
    for (; i + 3 <= run.size(); i += 3, words += 8)
        std::ranges::copy(decodeV210(line, words), &run[i]);
    // What this reads beyond the run is within the line's padding.
    if (i < run.size())
        std::copy_n(decodeV210(line, words).begin(), run.size() - i, &run[i]);
}

void readV210(const V210Converter& in, uint32_t x, Pixel& pixel)
{
    const uint32_t* unit = in.samples<uint32_t>(0) + x / kV210UnitPixels * 4;
    // Numbers the unit's twelve codes from 0, three to a word.
    const auto code = [&](uint32_t n) { return getCode10(unit[n / 3], n % 3 * 10); };
    const uint32_t i = x % kV210UnitPixels;
    // Y sits at the odd numbers, and each pair's Cb and Cr at multiples of four and two further
    // on. Pixel 3 takes Y from code 7, Cb from 4 and Cr from 6.
    pixel = in.toRgb(code(2 * i + 1), code(i / 2 * 4), code(i / 2 * 4 + 2));
}

void readAyuv16(const AyuvInputConverter& in, uint32_t x, PixelRun run)
{
    readBlocks(in, x, run, [](const AyuvInputConverter& line, size_t at) {
        // A pixel is two words, so the offset is doubled; the same holds for Argb16.
        const auto [alphaY, cbCr] = loadWordPairs(line.samples<uint32_t>(0) + 2 * at);
        return decodeAyuv16(line, alphaY, cbCr);
    });
}

void readAyuv16(const AyuvInputConverter& in, uint32_t x, Pixel& pixel)
{
    const uint32_t* words = in.samples<uint32_t>(0) + 2 * x;
    pixel = decodeAyuv16(in, words[0], words[1]);
}

void readR10k(const VideoRangeConverter& in, uint32_t x, PixelRun run)
{
    readBlocks(in, x, run, [](const VideoRangeConverter& line, size_t at) {
        return decodeR10k(line.levels, loadWords(line.units<uint32_t>() + at));
    });
}

void readR10k(const VideoRangeConverter& in, uint32_t x, Pixel& pixel)
{
    // With a plain word instead of four lanes, the same decoder yields one pixel.
    pixel = decodeR10k(in.levels, in.units<uint32_t>()[x]);
}

void readArgb16(const VideoRangeConverter& in, uint32_t x, PixelRun run)
{
    readBlocks(in, x, run, [](const VideoRangeConverter& line, size_t at) {
        const auto [alphaRed, greenBlue] = loadWordPairs(line.units<uint32_t>() + 2 * at);
        return decodeArgb16(line.levels, alphaRed, greenBlue);
    });
}

void readArgb16(const VideoRangeConverter& in, uint32_t x, Pixel& pixel)
{
    const uint32_t* words = in.units<uint32_t>() + 2 * x;
    pixel = decodeArgb16(in.levels, words[0], words[1]);
}

} // namespace talvo_plexa
