/*
 * Turns RGB values into the samples of each output format and stores them in a line. A run goes
 * through writeBlocks in groups of one, two or three blocks, the number that fills whole vectors
 * or packing units; each group is encoded, rounded, packed and stored. Single pixels share the
 * encoders where a format has both forms, and overloads of quantize choose the rounding. Integer
 * samples are limited to their maximum before packing, because the packing steps merge fields with
 * OR and an oversized code would spill into its neighbour.
 */
#include "colorconv/kernels/writers.h"

#include "colorconv/kernels/half_float.h"

#include <algorithm>
#include <type_traits>

namespace talvo_plexa {
namespace {

using Rgb48 = std::array<uint16_t, 3>;
using Rgba64 = std::array<uint16_t, 4>;
using Bgra128 = std::array<float, 4>;
using V210Unit = std::array<uint32_t, 4>;

constexpr uint32_t kOpaque8 = 0xFF000000;
constexpr uint16_t kOpaque16 = UINT16_MAX;

/// Stores 16 bytes through the caches: writing past them was no faster on one thread, and slower on several.
template <class Vector>
TALVO_PLEXA_INLINE void store(void* address, Vector vector)
{
    // The store is unaligned, so a run may start at a pixel whose address is not a multiple of 16.
    _mm_storeu_si128(static_cast<__m128i*>(address), __m128i(vector));
}

/// Consecutive vectors.
template <class... Vectors>
TALVO_PLEXA_INLINE void storeAll(void* address, Vectors... vectors)
{
    // The comma fold runs from left to right, so the vectors land in argument order, each 16 bytes
    // after the one before.
    auto* next = static_cast<std::byte*>(address);
    ((store(next, vectors), next += sizeof vectors), ...);
}

/// Calls `write(out, x, blocks)` for every `Blocks` blocks. `out` is a copy, so that its constants can stay in
/// registers.
template <size_t Blocks, class Converter, class Write>
TALVO_PLEXA_INLINE void writeBlocks(const Converter out, size_t x, ConstPixelRun run, Write write)
{
    // The run's length has to be a multiple of `Blocks`, since `write` reads a full group from the
    // pointer it gets. With two blocks to a group, a run of four blocks gives calls at x and x +
    // 8.
    for (size_t i = 0; i < run.size(); i += Blocks)
        write(out, x + i * kBlockPixels, &run[i]);
}

Word4 quantizeHalfUp(Float4 codes, float maxCode)
{
    // After the clamp nothing is negative, so truncation rounds down and the added half makes it
    // round to nearest: 2.5 becomes 3, and 2.4 becomes 2. Clamping after the addition keeps 255.2
    // at 255.
    return truncate(clampTo(codes + 0.5f, 0.0f, maxCode));
}
uint32_t quantizeHalfUp(float code, float maxCode)
{
    return static_cast<uint32_t>(clampTo(code + 0.5f, 0.0f, maxCode));
}

Word4 quantize(Float4 codes, float maxCode)
{
    return roundToEven(clampTo(codes, 0.0f, maxCode));
}
uint16_t quantize(float code, float maxCode)
{
    // Shares the half-up rounding, so a code of exactly 2.5 gives 3 here and 2 in the vector form.
    // The cast keeps the whole code only while `maxCode` fits in 16 bits.
    return static_cast<uint16_t>(quantizeHalfUp(code, maxCode));
}

/// Rounds to 16 bits first, and from there to ten with halves up.
Word4 quantize10(Float4 codes)
{
    constexpr uint32_t kHalfCode = 32;
    // The limit leaves room for the half that is added: 65503 + 32 is 65535, which shifts down to
    // 1023. Limited to 65535 instead, the sum would shift down to 1024 and need an eleventh bit.
    // In between, 95 gives 1 and 96 gives 2.
    return (quantize(codes * kCode10To16, UINT16_MAX - kHalfCode) + kHalfCode) >> 6;
}

/// Eight 16-bit samples. SSE2 packs only signed values, so they are taken through that range.
__m128i packSamples(Word4 front, Word4 back)
{
    constexpr uint32_t kBias = 0x8000;
    // Without the bias, samples above 32767 would saturate. With it, 65535 becomes 32767, survives
    // the pack, and flipping the top bit restores 65535; 0 travels as -32768. The inputs have to
    // lie in 0 to 65535.
    return _mm_packs_epi32(__m128i(front - kBias), __m128i(back - kBias)) ^ _mm_set1_epi16(INT16_MIN);
}

// Each `encode` turns a block or a pixel into the samples of its format.

constexpr auto encodeRgbF16 = [](const PlanarConverter&, const PixelBlock& block) {
    // Levels play no part in half floats. The converter is taken only so that writePlanes16 can
    // call every encoder in the same way.
    return perChannel([&](int c) { return convertFloatToHalf(block[c]); });
};

constexpr auto encodeRgbU16 = [](const auto& out, const auto& pixel) {
    return perChannel([&](int c) { return quantize(out.levels.toCode(pixel[c]), UINT16_MAX); });
};

/// Keeps RGB to what the codes could hold, so that a channel far out of range does not swamp the others.
template <class Value>
TALVO_PLEXA_INLINE Rgb<Value> clampToCodes(const Rgb<Value>& pixel, const Levels& levels, float maxCode)
{
    // The upper bound is one code past the maximum, so the final clamp still decides the top code.
    // For 10 bits with black at 64 and a range of 876, the bounds are -64 / 876 = -0.073 and 960 /
    // 876 = 1.096, and a channel of 50 is cut to 1.096 before the channels are mixed.
    const auto toValue = [&](float code) {
        return std::is_same_v<Value, float> ? (code - levels.black) / levels.range : levels.toValue(code);
    };
    return perChannel([&](int c) { return clampTo(pixel[c], toValue(0.0f), toValue(maxCode + 1.0f)); });
}

constexpr auto encodeYCbCr = [](const YCbCrConverter& out, const auto& pixel) {
    // This clamp does not replace the one in quantize: it lets values through that lie up to a
    // code above the maximum.
    const auto codes = out.toCodes(clampToCodes(pixel, out.levels, out.maxCode));
    return perChannel([&](int c) { return quantize(codes[c], out.maxCode); });
};

/// One word for each pixel, with red in the byte `RedByte` and blue opposite.
template <int RedByte, class Value>
TALVO_PLEXA_INLINE auto encodeRgba8(const Levels& levels, const Rgb<Value>& pixel)
{
    const auto [r, g, b] = perChannel([&](int c) { return quantizeHalfUp(levels.toCode(pixel[c]), UINT8_MAX); });
    // Each code fits in a byte, so the fields cannot overlap. Codes 1, 2, 3 give 0xFF030201 with
    // `RedByte` 0 and 0xFF010203 with 2. A `RedByte` of 1 would put all three channels on green's
    // byte.
    return r << 8 * RedByte | g << 8 | b << 8 * (2 - RedByte) | kOpaque8;
}

/// Two pixels of four 16-bit samples in each vector.
TALVO_PLEXA_INLINE std::array<__m128i, 2> encodeRgba64(const PackedConverter& out, const PixelBlock& block,
                                                       uint32_t alpha)
{
    const auto [r, g, b] = encodeRgbU16(out, block);
    // Each 32-bit lane holds two samples, red below green and blue below alpha. Interleaving those
    // lanes yields R, G, B, A in memory order, pixels 0 and 1 in the first vector and 2 and 3 in
    // the second. `alpha` must fit in 16 bits.
    const auto redGreen = __m128i(r | g << 16), blueAlpha = __m128i(b | alpha << 16);
    return {_mm_unpacklo_epi32(redGreen, blueAlpha), _mm_unpackhi_epi32(redGreen, blueAlpha)};
}

TALVO_PLEXA_INLINE void storeRgbU16Packed8(const PackedConverter& out, size_t x, const PixelBlock* group)
{
    // Without the two empty samples, a pair of pixels is twelve bytes.
    const auto closeUp = [](__m128i pair) { return _mm_move_epi64(pair) | _mm_slli_si128(_mm_srli_si128(pair, 8), 6); };
    // Alpha has to be zero here, because closeUp lays the second pixel's red over the first
    // pixel's fourth sample with OR.
    const auto front = encodeRgba64(out, group[0], 0), back = encodeRgba64(out, group[1], 0);
    const __m128i a = closeUp(front[0]), b = closeUp(front[1]), c = closeUp(back[0]), d = closeUp(back[1]);
    // Four pieces of twelve bytes fill three vectors exactly, 48 bytes for eight pixels. The first
    // takes all of a and 4 bytes of b, the second the other 8 of b and 8 of c, the third the last
    // 4 of c and all of d.
    storeAll(out.units<Rgb48>() + x, a | _mm_slli_si128(b, 12), _mm_srli_si128(b, 4) | _mm_slli_si128(c, 8),
             _mm_srli_si128(c, 8) | _mm_slli_si128(d, 4));
}

template <class Converter, class Encode>
TALVO_PLEXA_INLINE void writePlanes16(const Converter& out, uint32_t x, ConstPixelRun run, Encode encode)
{
    writeBlocks<2>(out, x, run, [&](const Converter& line, size_t at, const PixelBlock* group) {
        // A block gives four samples for each plane and a vector holds eight, so two blocks are
        // encoded before anything is stored.
        const Rgb<Word4> front = encode(line, group[0]), back = encode(line, group[1]);
        for (int c = 0; c < 3; ++c)
            store(line.template samples<uint16_t>(c) + at, packSamples(front[c], back[c]));
    });
}

// `Sample` follows from the encoded values, and it also selects the type in which the planes are
// addressed.
template <class Sample>
void writePlanarPixel(const PlanarConverter& out, uint32_t x, const Rgb<Sample>& samples)
{
    for (int c = 0; c < 3; ++c)
        out.samples<Sample>(c)[x] = samples[c];
}

template <int RedByte>
void writeRun8(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeBlocks<1>(out, x, run, [](const PackedConverter& line, size_t at, const PixelBlock* block) {
        store(line.units<uint32_t>() + at, encodeRgba8<RedByte>(line.levels, *block));
    });
}

template <class Sample>
void fillPlanes(const PlanarConverter& out, uint32_t width, uint32_t chromaWidth, Sample chroma)
{
    // The first plane is luma or red, and is zero either way. RGB callers pass zero as `chroma`,
    // which makes the other two planes black as well.
    std::fill_n(out.samples<Sample>(0), width, Sample{0});
    std::fill_n(out.samples<Sample>(1), chromaWidth, chroma);
    std::fill_n(out.samples<Sample>(2), chromaWidth, chroma);
}

} // namespace

void writeRgbF32(const PlanarConverter& out, uint32_t x, ConstPixelRun run)
{
    // Floats are stored as they are, without levels or a clamp, so values below 0 or above 1 are
    // kept.
    writeBlocks<2>(out, x, run, [](const PlanarConverter& line, size_t at, const PixelBlock* group) {
        for (int c = 0; c < 3; ++c)
            storeAll(line.samples<float>(c) + at, group[0][c], group[1][c]);
    });
}

void writeRgbF32(const PlanarConverter& out, uint32_t x, const Pixel& pixel)
{
    writePlanarPixel(out, x, pixel);
}

void writeRgbF16(const PlanarConverter& out, uint32_t x, ConstPixelRun run)
{
    writePlanes16(out, x, run, encodeRgbF16);
}

void writeRgbF16(const PlanarConverter& out, uint32_t x, const Pixel& pixel)
{
    // The conversion works on four lanes; the fourth is filler and is never read back.
    const Word4 halves = convertFloatToHalf(Float4{pixel[0], pixel[1], pixel[2]});
    writePlanarPixel(out, x, perChannel([&](int c) { return static_cast<uint16_t>(halves[c]); }));
}

void writeRgbU16(const PlanarConverter& out, uint32_t x, ConstPixelRun run)
{
    writePlanes16(out, x, run, encodeRgbU16);
}

void writeRgbU16(const PlanarConverter& out, uint32_t x, const Pixel& pixel)
{
    writePlanarPixel(out, x, encodeRgbU16(out, pixel));
}

void writeRgbU16Packed(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeBlocks<2>(out, x, run, storeRgbU16Packed8);
}

void writeRgbU16Packed(const PackedConverter& out, uint32_t x, const Pixel& pixel)
{
    out.units<Rgb48>()[x] = encodeRgbU16(out, pixel);
}

void writeRgbaU16Packed(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeBlocks<1>(out, x, run, [](const PackedConverter& line, size_t at, const PixelBlock* block) {
        const auto [front, back] = encodeRgba64(line, *block, kOpaque16);
        storeAll(line.units<Rgba64>() + at, front, back);
    });
}

void writeRgbaU16Packed(const PackedConverter& out, uint32_t x, const Pixel& pixel)
{
    const auto [r, g, b] = encodeRgbU16(out, pixel);
    out.units<Rgba64>()[x] = {r, g, b, kOpaque16};
}

void writeRgba8(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeRun8<0>(out, x, run);
}

void writeRgba8(const PackedConverter& out, uint32_t x, const Pixel& pixel)
{
    out.units<uint32_t>()[x] = encodeRgba8<0>(out.levels, pixel);
}

void writeBgra8(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeRun8<2>(out, x, run);
}

void writeBgra8(const PackedConverter& out, uint32_t x, const Pixel& pixel)
{
    out.units<uint32_t>()[x] = encodeRgba8<2>(out.levels, pixel);
}

void writeBgraF32(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeBlocks<1>(out, x, run, [](const PackedConverter& line, size_t at, const PixelBlock* block) {
        // Each row starts as one channel of four pixels. The transpose works in place and leaves
        // one pixel in each row, already in the order B, G, R, 1.
        std::array rows = {(*block)[2], (*block)[1], (*block)[0], SseLanes::splat(1.0f)};
        _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
        storeAll(line.units<Bgra128>() + at, rows[0], rows[1], rows[2], rows[3]);
    });
}

void writeBgraF32(const PackedConverter& out, uint32_t x, const Pixel& pixel)
{
    out.units<Bgra128>()[x] = {pixel[2], pixel[1], pixel[0], 1.0f};
}

void writeYuv444U16(const Yuv444OutputConverter& out, uint32_t x, ConstPixelRun run)
{
    writePlanes16(out, x, run, encodeYCbCr);
}

void writeYuv444U16(const Yuv444OutputConverter& out, uint32_t x, const Pixel& pixel)
{
    writePlanarPixel(out, x, encodeYCbCr(out, pixel));
}

void writeYuv422U16(const Yuv422Converter& out, uint32_t x, ConstPixelRun run)
{
    // A vector of chroma covers two groups, so that of the first is held until the second comes.
    Rgb<Word4> held{};
    // Where the run's last group starts, to spot a group that has no partner. For an empty run the
    // subtraction may wrap, but then the loop never uses it.
    const size_t lastGroup = x + run.size() * kBlockPixels - kGroupPixels;
    writeBlocks<2>(out, x, run, [&](const Yuv422Converter& line, size_t at, const PixelBlock* group) {
        const Rgb<Word4> front = encodeYCbCr(line, group[0]), back = encodeYCbCr(line, group[1]);
        store(line.samples<uint16_t>(0) + at, packSamples(front[0], back[0]));
        for (int c = 1; c < 3; ++c) {
            // Keeps the chroma of pixels 0, 2, 4 and 6 of the group. The casts to and from floats
            // only relabel the bits for the shuffle.
            const auto chroma = Word4(SseLanes::evens(Float4(front[c]), Float4(back[c])));
            // In a run of 24 pixels from 0, the group at 0 is held, the one at 8 stores both at
            // chroma sample 0, and the one at 16 has no partner and stores just four samples, 8
            // bytes, at 8. A run has to start at a multiple of 16 pixels, or its first group would
            // be paired with an empty `held`.
            if (at % (2 * kGroupPixels) != 0)
                store(line.samples<uint16_t>(c) + (at - kGroupPixels) / 2, packSamples(held[c], chroma));
            else if (at == lastGroup)
                _mm_storeu_si64(line.samples<uint16_t>(c) + at / 2, packSamples(chroma, chroma));
            held[c] = chroma;
        }
    });
}

void writeYuv422U16(const Yuv422Converter& out, uint32_t x, const Pixel& pixel)
{
    const auto [y, cb, cr] = encodeYCbCr(out, pixel);
    out.samples<uint16_t>(0)[x] = y;
    // Pixel 6 writes chroma sample 3, while pixel 7 writes luma alone and its chroma is dropped.
    if (x % 2 == 0) {
        out.samples<uint16_t>(1)[x / 2] = cb;
        out.samples<uint16_t>(2)[x / 2] = cr;
    }
}

void writeV210(const V210Converter& out, uint32_t x, ConstPixelRun run)
{
    writeBlocks<3>(out, x, run, [](const V210Converter& line, size_t at, const PixelBlock* blocks) {
        const auto getCodes = [&](int i) { return line.toCodes(clampToCodes(blocks[i], line.levels, kMaxCode10)); };
        const auto packUnit = [](Float4 low, Float4 mid, Float4 high) {
            // Three 10-bit fields take bits 0 to 29, and the top two bits stay zero. quantize10
            // does the limiting that keeps the fields apart.
            return quantize10(low) | quantize10(mid) << 10 | quantize10(high) << 20;
        };
        const auto [y0, cb0, cr0] = getCodes(0);
        const auto [y1, cb1, cr1] = getCodes(1);
        const auto [y2, cb2, cr2] = getCodes(2);
        // Three blocks, twelve pixels, make two units of four words. The words of a unit hold Cb0
        // Y0 Cr0, Y1 Cb2 Y2, Cr2 Y3 Cb4 and Y4 Cr4 Y5, lowest field first, so chroma comes from
        // even pixels only. Each pickLanes gathers one field of all four words. `x` has to be a
        // multiple of the unit's pixels, or the division would move the start back.
        storeAll(line.samples<V210Unit>(0) + at / kV210UnitPixels,
                 packUnit(pickLanes<0, 1, 2, 0>(cb0, y0, cr0, y1), pickLanes<0, 2, 3, 0>(y0, cb0, y0, cr1),
                          pickLanes<0, 2, 0, 1>(cr0, y0, cb1, y1)),
                 packUnit(pickLanes<2, 3, 0, 2>(cb1, y1, cr2, y2), pickLanes<2, 0, 1, 2>(y1, cb2, y2, cr2),
                          pickLanes<2, 0, 2, 3>(cr1, y2, cb2, y2)));
    });
}

void writeR210(const PackedConverter& out, uint32_t x, ConstPixelRun run)
{
    writeBlocks<1>(out, x, run, [](const PackedConverter& line, size_t at, const PixelBlock* block) {
        const auto [r, g, b] = perChannel([&](int c) { return quantize10(line.levels.toCode((*block)[c])); });
        // Red takes bits 20 to 29, green 10 to 19 and blue 0 to 9. The swap puts the byte with
        // red's highest bits first in memory, as this big-endian format needs.
        store(line.units<uint32_t>() + at, swapBytes(r << 20 | g << 10 | b));
    });
}

void fillBlackRgbF32(const PlanarConverter& out, uint32_t width)
{
    fillPlanes(out, width, width, 0.0f);
}

void fillBlackRgb16(const PlanarConverter& out, uint32_t width)
{
    // Serves half floats as well as integers, since a half float of zero has all bits clear.
    fillPlanes(out, width, width, uint16_t{0});
}

void fillBlackRgbU16Packed(const PackedConverter& out, uint32_t width)
{
    std::fill_n(out.units<Rgb48>(), width, Rgb48{});
}

void fillBlackRgbaU16Packed(const PackedConverter& out, uint32_t width)
{
    std::fill_n(out.units<Rgba64>(), width, Rgba64{0, 0, 0, kOpaque16});
}

void fillBlackRgba8(const PackedConverter& out, uint32_t width)
{
    // Only the top byte is set, and alpha sits there in both byte orders, so RGBA and BGRA lines
    // share this fill.
    std::fill_n(out.units<uint32_t>(), width, kOpaque8);
}

void fillBlackBgraF32(const PackedConverter& out, uint32_t width)
{
    std::fill_n(out.units<Bgra128>(), width, Bgra128{0.0f, 0.0f, 0.0f, 1.0f});
}

void fillBlackR210(const PackedConverter& out, uint32_t width)
{
    // Zero reads the same in either byte order, so no swap is needed.
    std::fill_n(out.units<uint32_t>(), width, 0u);
}

void fillBlackYuv444U16(const Yuv444OutputConverter& out, uint32_t width)
{
    fillPlanes(out, width, width, static_cast<uint16_t>(out.chroma.black));
}

void fillBlackYuv422U16(const Yuv422Converter& out, uint32_t width)
{
    // Two pixels share a chroma sample, so the width has to be even for the chroma to cover it:
    // 1920 pixels take 960 samples in each chroma plane.
    fillPlanes(out, width, width / 2, static_cast<uint16_t>(out.chroma.black));
}

void fillBlackV210(const V210Converter& out, uint32_t width)
{
    // Chroma sits in the outer fields of the first and third words and in the middle field of the
    // others, giving 0x20000200 and 0x00080000. The luma fields stay zero. Only whole units are
    // filled, so the width should be a multiple of the unit's pixels.
    constexpr uint32_t kNeutral = 512, kOuterChroma = kNeutral | kNeutral << 20, kInnerChroma = kNeutral << 10;
    std::fill_n(out.samples<V210Unit>(0), width / kV210UnitPixels,
                V210Unit{kOuterChroma, kInnerChroma, kOuterChroma, kInnerChroma});
}

} // namespace talvo_plexa
