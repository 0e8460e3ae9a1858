/*
 * Converts rows of planar 16-bit 4:4:4 to 4:2:2, planar or v210. convertRow() locates the row in
 * each plane and passes it to the path for its format. Both paths walk the row in blocks of
 * limited size, so that the scratch arrays fit on the stack. For each block, filterBlock() copies
 * the chroma and its surroundings into a window, from which one of three filters makes half as
 * many samples. The v210 path then reduces all planes to 10 bits and packs them. Rows share no
 * scratch, so their order does not matter.
 */
#include "finishing/yuv422_row.h"

#include "kernels/yuv422_taps.h"
#include "pipeline/cpu_features.h"

#include <algorithm>
#include <emmintrin.h>

namespace talvo_plexa {
namespace {

// Has to be a multiple of 4: filterFour() takes the taps in pairs, and filterChromaSse2() fills
// its arrays four floats at a time up to exactly their end.
constexpr int kRadius = YUV422_FILTER_RADIUS;
constexpr std::array<float, kRadius + 1> kTaps = {YUV422_FILTER_TAPS};
constexpr int kTapBits = YUV422_TAP_BITS;
constexpr int kTapUnits = 1 << kTapBits;

constexpr uint32_t kSse2Samples = 8;
constexpr uint32_t kSse2Pixels = 2 * kSse2Samples; ///< They fill one vector of chroma samples.
constexpr uint32_t kV210GroupPixels = 6;
constexpr uint32_t kV210GroupWords = 4;
constexpr uint32_t kV210RowMultiple = getFormatPixelsPerGroup(VideoFormat::V210);
// A multiple of 16 and of the v210 row multiple, so that each block starts on a group boundary and
// only the last can be incomplete.
constexpr uint32_t kBlockPixels = kSse2Pixels * kV210RowMultiple;
constexpr uint32_t kWindowPixels = kBlockPixels + 2 * kRadius;

constexpr int kDroppedBits = 16 - 10;
constexpr int kDroppedHalf = 1 << (kDroppedBits - 1);

__m128i loadSamples(const uint16_t* src)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

template <class Sample>
void storeSamples(Sample* dst, __m128i samples)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), samples);
}

/// Copies `pixels` columns from `column` on, with the filter's reach on both sides. The row's ends repeat outwards.
void copyWindow(const uint16_t* row, uint32_t width, uint32_t column, uint32_t pixels, uint16_t* window)
{
    // `column + pixels` must not exceed `width`, or the unsigned difference wraps and the copy
    // runs past the row. At column 0, `before` is 0 and the window opens with kRadius copies of
    // the first sample. Far from both ends the two fills write nothing.
    const uint32_t before = std::min<uint32_t>(kRadius, column);
    const uint32_t after = std::min<uint32_t>(kRadius, width - column - pixels);
    window = std::fill_n(window, kRadius - before, row[0]);
    window = std::copy_n(row + column - before, before + pixels + after, window);
    std::fill_n(window, kRadius - after, row[width - 1]);
}

void filterChroma(const uint16_t* window, uint32_t samples, uint16_t maxValue, uint16_t* dst)
{
    for (size_t j = 0; j < samples; ++j) {
        // Output sample j sits on input column 2 * j. The taps are one half of a symmetric filter,
        // so the two columns at distance k share one.
        const uint16_t* centre = window + kRadius + 2 * j;
        // The products are formed in double precision and the sum is rounded to single after each
        // tap. filterChromaExactSse2() repeats just these roundings, so a change of types or tap
        // order here has to be made there too.
        auto sum = static_cast<float>(centre[0] * double{kTaps[0]});
#pragma GCC unroll 8
        for (int k = 1; k <= kRadius; ++k)
            sum = static_cast<float>(sum + (centre[-k] + centre[k]) * double{kTaps[k]});
        dst[j] = static_cast<uint16_t>(std::clamp<int>(static_cast<int>(sum + 0.5), 0, maxValue));
    }
}

/// Four samples. `even` and `odd` point at the first one's centre and at the column after it.
__m128i filterFour(const float* even, const float* odd, __m128 maxValue)
{
    __m128 sum = _mm_loadu_ps(even) * _mm_set1_ps(kTaps[0]);
#pragma GCC unroll 4
    for (int i = 1; i <= kRadius / 2; ++i) {
        // For i = 1, `odd - 1` and `odd` hold the columns at distance 1, and `even - 1` and `even
        // + 1` those at distance 2.
        sum += (_mm_loadu_ps(odd - i) + _mm_loadu_ps(odd + i - 1)) * _mm_set1_ps(kTaps[2 * i - 1]);
        sum += (_mm_loadu_ps(even - i) + _mm_loadu_ps(even + i)) * _mm_set1_ps(kTaps[2 * i]);
    }
    // Only the upper limit is applied here. Negative sums become 0 in packUnsigned().
    return _mm_cvtps_epi32(_mm_min_ps(sum, maxValue));
}

/// Saturates to 0 .. 65535, with the signed packing that is all SSE2 has.
__m128i packUnsigned(__m128i low, __m128i high)
{
    // Lowering by 32768 moves the unsigned range onto the signed one, and flipping the top bit
    // moves it back: 70000 becomes 37232, saturates to 32767 and ends as 65535, while -5 ends as
    // 0.
    const __m128i bias = _mm_set1_epi32(0x8000);
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(low, bias), _mm_sub_epi32(high, bias)),
                         _mm_set1_epi16(INT16_MIN));
}

// `samples` has to be a multiple of 8, as only whole vectors are written.
void filterChromaSse2(const uint16_t* window, uint32_t samples, uint16_t maxValue, uint16_t* dst)
{
    // With the even and the odd columns apart, each tap of four neighbouring samples is one load.
    alignas(16) float even[kWindowPixels / 2], odd[kWindowPixels / 2];
    for (size_t i = 0; i < samples + kRadius; i += 4) {
        const __m128i pairs = loadSamples(window + 2 * i);
        // Each 32-bit lane holds an even column in its low half and the odd column after it in its
        // high half.
        _mm_store_ps(even + i, _mm_cvtepi32_ps(_mm_and_si128(pairs, _mm_set1_epi32(UINT16_MAX))));
        _mm_store_ps(odd + i, _mm_cvtepi32_ps(_mm_srli_epi32(pairs, 16)));
    }

    const __m128 limit = _mm_set1_ps(maxValue);
    for (size_t j = 0; j < samples; j += kSse2Samples) {
        // The centre of sample j is at kRadius + 2 * j in the window, so at half that index among
        // the even columns.
        const size_t i = j + kRadius / 2;
        storeSamples(dst + j,
                     packUnsigned(filterFour(even + i, odd + i, limit), filterFour(even + i + 4, odd + i + 4, limit)));
    }
}

/// `filterChroma`, bit for bit, eight samples at a time. Counted in the taps' units, every product and sum that it
/// forms in double precision is an exact 32-bit integer, so that only its roundings to single precision remain.
void filterChromaExactSse2(const uint16_t* window, uint32_t samples, uint16_t maxValue, uint16_t* dst)
{
    // The multiplier is signed, so the samples are lowered by half their range, and each product raised again.
    constexpr int kBias = 0x8000;
    uint16_t lowered[kWindowPixels];
    // Flipping the top bit subtracts 32768 in signed terms. The count ends at the last sample's
    // farthest column: a block of 5 columns has 3 samples, and 2 * (3 + kRadius) - 1 is its whole
    // window of 5 + 2 * kRadius.
    std::transform(window, window + 2 * (samples + kRadius) - 1, lowered, [](uint16_t s) { return s ^ kBias; });

    const auto filterFourExactly = [](const uint16_t* centre) {
        __m128i sum = _mm_setzero_si128();
#pragma GCC unroll 9
        for (int k = 0; k <= kRadius; ++k) {
            // A lane holds two columns, of which these weights pick the first or the second.
            const auto tap = static_cast<int>(kTaps[k] * kTapUnits);
            const __m128i first = _mm_set1_epi32(tap & UINT16_MAX), second = _mm_slli_epi32(first, 16);
            __m128i term = _mm_madd_epi16(loadSamples(centre - k), first);
            // The right-hand columns come from the upper halves of a load that starts one column
            // early. It thus ends at the farthest column that the fourth sample needs, and not
            // beyond the window.
            if (k != 0)
                term = _mm_add_epi32(term, _mm_madd_epi16(loadSamples(centre + k - 1), second));
            // Undoes the lowering: a sample of 40000 was multiplied as 7232, and 7232 * tap +
            // 32768 * tap is 40000 * tap. Two columns need it twice.
            term = _mm_add_epi32(term, _mm_set1_epi32((k != 0 ? 2 : 1) * kBias * tap));
            // The detour through single precision rounds the sum as filterChroma() does after each
            // tap. It matters above 2^24, where a float no longer holds every integer.
            sum = _mm_cvtps_epi32(_mm_cvtepi32_ps(_mm_add_epi32(sum, term)));
        }
        // Halves go up. For negative sums the shift rounds down where filterChroma() truncates,
        // but both end as 0.
        return _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kTapUnits / 2)), kTapBits);
    };

    const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(maxValue));
    size_t j = 0;
    for (; j + kSse2Samples <= samples; j += kSse2Samples) {
        const uint16_t* centre = lowered + kRadius + 2 * j;
        const __m128i codes = packUnsigned(filterFourExactly(centre), filterFourExactly(centre + kSse2Samples));
        // The smaller of code and limit, by taking off the excess: with a limit of 940, 1000 loses
        // 60 and 500 loses nothing.
        storeSamples(dst + j, _mm_sub_epi16(codes, _mm_subs_epu16(codes, limit)));
    }
    // The rest that fills no vector: of 21 samples, the last 5. It reads the original window, not
    // the lowered one.
    filterChroma(window + 2 * j, samples - j, maxValue, dst + j);
}

/// Halves go up, and the top saturates.
void reduceTo10Bits(const uint16_t* src, uint32_t count, uint16_t* dst)
{
    // Without the cap, 65504 + 32 would give 1024, which needs an eleventh bit and would spill
    // into the next field of a v210 word.
    for (size_t x = 0; x < count; ++x)
        dst[x] = static_cast<uint16_t>(std::min<int>(src[x] + kDroppedHalf, UINT16_MAX) >> kDroppedBits);
}

void reduceTo10BitsSse2(const uint16_t* src, uint32_t count, uint16_t* dst)
{
    const __m128i half = _mm_set1_epi16(kDroppedHalf);
    uint32_t x = 0;
    for (; x + kSse2Samples <= count; x += kSse2Samples)
        storeSamples(dst + x, _mm_srli_epi16(_mm_adds_epu16(loadSamples(src + x), half), kDroppedBits));
    reduceTo10Bits(src + x, count - x, dst + x);
}

constexpr uint32_t packWord(uint32_t low, uint32_t middle, uint32_t high)
{
    // Nothing is masked, so each code must be below 1024.
    return low | middle << 10 | high << 20;
}

void packV210(const uint16_t* y, const uint16_t* u, const uint16_t* v, uint32_t groups, uint32_t* dst)
{
    for (; groups != 0; --groups) {
        // Six pixels make twelve codes, three to a word, in the running order U, Y, V, Y.
        dst[0] = packWord(u[0], y[0], v[0]);
        dst[1] = packWord(y[1], u[1], y[2]);
        dst[2] = packWord(v[1], y[3], u[2]);
        dst[3] = packWord(y[4], v[2], y[5]);
        y += kV210GroupPixels;
        u += kV210GroupPixels / 2;
        v += kV210GroupPixels / 2;
        dst += kV210GroupWords;
    }
}

} // namespace

Yuv422RowContext::Yuv422RowContext(uint32_t width, VideoFormat outputFormat, uint32_t maxValue)
    : width_(width), outputFormat_(outputFormat),
      maxChroma_(outputFormat == VideoFormat::V210 || maxValue > UINT16_MAX ? UINT16_MAX : maxValue),
      useSse2_(bestInstructionSet() >= InstructionSet::Sse2)
{
}

void Yuv422RowContext::convertRow(const Yuv422Job& job, uint32_t row) const
{
    // Source rows follow each other without gaps and are counted in samples, whereas the output's
    // row length is in bytes.
    const size_t start = size_t{row} * width_;
    const SourceRow src{job.src[0] + start, job.src[1] + start, job.src[2] + start};
    const auto dstRow = [&](uint32_t p) -> void* {
        return job.dst[p] + size_t{row} * getLineBytes(outputFormat_, width_, p);
    };
    if (outputFormat_ == VideoFormat::V210)
        return convertRowV210(src, static_cast<uint32_t*>(dstRow(0)));
    convertRowPlanar(
        src, {static_cast<uint16_t*>(dstRow(0)), static_cast<uint16_t*>(dstRow(1)), static_cast<uint16_t*>(dstRow(2))});
}

void Yuv422RowContext::convertRowPlanar(const SourceRow& src, const PerPlane<uint16_t*>& dst) const
{
    std::copy_n(src[0], width_, dst[0]);
    // An odd row is completed to whole chroma pairs: 5 columns give 6 luma samples, the last one
    // repeated, and 3 of each chroma.
    if (width_ % 2 != 0)
        dst[0][width_] = src[0][width_ - 1];
    for (uint32_t p = 1; p < kMaxPlanes; ++p) {
        for (uint32_t column = 0; column < width_; column += kBlockPixels)
            filterBlock(src[p], column, dst[p] + column / 2);
    }
}

void Yuv422RowContext::convertRowV210(const SourceRow& src, uint32_t* dst) const
{
    const auto reduce = useSse2_ ? reduceTo10BitsSse2 : reduceTo10Bits;
    for (uint32_t column = 0; column < width_; column += kBlockPixels) {
        const uint32_t pixels = std::min(kBlockPixels, width_ - column);
        const uint32_t padded = roundUp(pixels, kV210RowMultiple);

        uint16_t codes[kMaxPlanes][kBlockPixels];
        reduce(src[0] + column, pixels, codes[0]);
        // Packing reads whole groups, so the columns beyond the picture get code 0 instead of
        // uninitialized values.
        std::fill(codes[0] + pixels, codes[0] + padded, 0);
        for (uint32_t p = 1; p < kMaxPlanes; ++p) {
            const uint32_t samples = filterBlock(src[p], column, codes[p]);
            // Works in place, since each sample or vector is read before its own position is
            // written.
            reduce(codes[p], samples, codes[p]);
            std::fill(codes[p] + samples, codes[p] + padded / 2, 0);
        }
        packV210(codes[0], codes[1], codes[2], padded / kV210GroupPixels,
                 dst + column / kV210GroupPixels * kV210GroupWords);
    }
}

uint32_t Yuv422RowContext::filterBlock(const uint16_t* src, uint32_t column, uint16_t* dst) const
{
    const uint32_t pixels = std::min(kBlockPixels, width_ - column);
    const uint32_t samples = ceilDiv(pixels, 2);
    uint16_t window[kWindowPixels];
    copyWindow(src, width_, column, pixels, window);
    // When 16 divides the width, even the last block yields whole vectors, as filterChromaSse2()
    // requires. Other widths, such as 40, take the exact form, which can finish with single
    // samples.
    const auto vectorFilter = width_ % kSse2Pixels == 0 ? filterChromaSse2 : filterChromaExactSse2;
    (useSse2_ ? vectorFilter : filterChroma)(window, samples, maxChroma_, dst);
    return samples;
}

} // namespace talvo_plexa
