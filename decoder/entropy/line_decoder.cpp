/*
 * Turns one row's bits into signed, dequantised coefficients, four at a time. `decodeLine` is the
 * driver: it handles zero runs itself, lends stretches of narrow groups to a vector back end where
 * there is one, and gives what that leaves to the scalar `decodeGroup`. The reader and the cursor
 * hold the position in turn, so it is copied across around each vector call. The back end, chosen
 * when a `LineDecoder` is made, is an index into tables of instantiated line decoders.
 */
#include "decoder/entropy/line_decoder.h"

#include "pipeline/arithmetic.h"
#include "pipeline/cpu_features.h"

#include <cmath>

namespace talvo_plexa {
namespace {

constexpr uint32_t kMaxWidthAfterRun = 19;

// Each level above SSE2 counts as SSSE3, and population count is tested on its own.
GroupDecoding bestGroupDecoding()
{
    switch (bestInstructionSet()) {
    case InstructionSet::Scalar: return GroupDecoding::Portable;
    case InstructionSet::Sse2: return GroupDecoding::Sse2;
    default: return hasPopulationCount() ? GroupDecoding::Ssse3Popcnt : GroupDecoding::Ssse3;
    }
}

template <Scaling kScaling>
uint32_t dequantise(uint32_t magnitude, const Quantiser& quantiser)
{
    // The largest float below 2^31, so that the rounded product still fits a signed 32-bit
    // coefficient.
    constexpr float kLargestInt32 = 0x7FFFFF80;

    if constexpr (kScaling == Scaling::Float) {
        const float scaled = static_cast<float>(magnitude) * quantiser.factor;
        return static_cast<uint32_t>(std::lrint(std::min(scaled, kLargestInt32)));
    } else {
        // With `Quantiser::midpoint(3)`, 2 becomes 16 + 4 = 20 and 3 becomes 24 + 4 - 1 = 27.
        return (magnitude << quantiser.shift) + quantiser.bias - (magnitude & quantiser.oddMask);
    }
}

/// The length of a run of zero groups: a unary count k, then k bits that are added to 2^k. The largest k that makes
/// sense stands for all the `remaining` groups.
uint32_t readZeroRun(BitReader& reader, uint32_t remaining)
{
    // `remaining` must be at least 1. With 5 left the limit is 3: k = 2 gives 4 to 7, of which 6
    // and 7 are invalid, and k = 3 means all 5. With 1 left the limit is 0 and the run costs no
    // bits.
    const auto limit = static_cast<uint32_t>(std::bit_width(remaining - 1));
    const uint32_t k = reader.readUnaryBounded(limit);
    if (k == limit)
        return remaining;
    const uint32_t run = (1u << k) + reader.readBits(k);
    if (run <= remaining)
        return run;
    reader.fail(BitReader::Status::InvalidRun);
    return remaining;
}

using Magnitudes = std::array<uint32_t, kGroupSize>;

[[gnu::always_inline]] inline Magnitudes readGroupMagnitudes(BitReader& reader, uint32_t width)
{
    Magnitudes magnitudes;
    if (width <= kMaxNarrowWidth) {
        // Four magnitudes of up to 8 bits fit one 32-bit read. At width 3, 101 000 011 110 gives
        // 5, 0, 3 and 6.
        const uint32_t all = reader.readBits(kGroupSize * width);
        for (int i = 0; i < kGroupSize; ++i)
            magnitudes[i] = all >> (kGroupSize - 1 - i) * width & ((1u << width) - 1);
    } else {
        for (uint32_t& magnitude : magnitudes)
            magnitude = reader.readBits(width);
    }
    return magnitudes;
}

/// A bit for each magnitude that is not zero, the last one's at the bottom.
[[gnu::always_inline]] inline uint32_t readSigns(BitReader& reader, const Magnitudes& magnitudes)
{
    return reader.readBits(kGroupSize - static_cast<uint32_t>(std::ranges::count(magnitudes, 0u)));
}

/// Without branches, since magnitudes and signs are as good as random.
template <Scaling kScaling, class Sample>
void applyGroupSigns(const Magnitudes& magnitudes, uint32_t signs, const Quantiser& quantiser, Sample* group)
{
    // Backwards, because the last sign is at the bottom. For magnitudes 5, 0, 3, 6 and signs 011,
    // 6 and 3 turn negative, the 0 uses up no bit, and 5 stays positive.
    for (int i = kGroupSize - 1; i >= 0; --i) {
        const uint32_t hasSign = magnitudes[i] != 0;
        // This is 1, or -1 modulo 2^32, or 0 for a zero magnitude, whose bias the product thereby
        // clears.
        const uint32_t sign = hasSign - 2 * (signs & hasSign);
        signs >>= hasSign;
        group[i] = saturate<Sample>(static_cast<int32_t>(dequantise<kScaling>(magnitudes[i], quantiser) * sign));
    }
}

/// Decodes any one group, and updates `width` for the next.
template <Scaling kScaling, class Sample>
void decodeGroup(BitReader& reader, const Quantiser& quantiser, uint32_t& width, bool isLast, Sample* group)
{
    const Magnitudes magnitudes = readGroupMagnitudes(reader, width);
    // The row's last group has no width code, and reading one would eat its signs.
    if (!isLast)
        reader.readGroupWidth(width);
    applyGroupSigns<kScaling>(magnitudes, readSigns(reader, magnitudes), quantiser, group);
}

/// Gives `decodeAnyGroup` the groups that `decodeNarrowGroups`, if there is one, leaves.
template <class Sample, auto decodeAnyGroup, auto decodeNarrowGroups = nullptr>
void decodeLine(BitReader& reader, const Quantiser& quantiser, Sample* row, int rowWidth)
{
    // The row must have room for whole groups: a width of 10 writes 12 samples.
    Sample* const end = row + roundUp(rowWidth, kGroupSize);

    GroupCursor<Sample> at{reader.bytes().data(), reader.bytes().size(), 0, 0, row};
    if (reader.ok())
        reader.readGroupWidth(at.width);
    while (at.group != end && reader.ok()) {
        if (at.width == 0) {
            const uint32_t run = readZeroRun(reader, static_cast<uint32_t>(end - at.group) / kGroupSize);
            at.group = std::fill_n(at.group, run * kGroupSize, Sample{0});
            if (at.group == end)
                break;
            // After a run the width cannot be 0, so the stream holds it less one.
            at.width = reader.readUnaryBounded(BitReader::kUnbounded) + 1;
            if (at.width > kMaxWidthAfterRun || !reader.ok())
                break;
        }
        Sample* const lastGroup = end - kGroupSize;
        if constexpr (!std::is_null_pointer_v<decltype(decodeNarrowGroups)>) {
            if (at.width <= kMaxNarrowWidth) {
                at.position = reader.position();
                // This stops at or before the last group, so unless the width is now 0 there is
                // still a group for `decodeAnyGroup`, and the line moves on.
                decodeNarrowGroups(at, lastGroup, quantiser);
                reader.seek(at.position);
                if (at.width == 0)
                    continue;
            }
        }
        decodeAnyGroup(reader, quantiser, at.width, at.group == lastGroup, at.group);
        at.group += kGroupSize;
    }
    std::fill(at.group, end, Sample{0});
}

using enum GroupDecoding;

/// In both, `kTable` has the line decoders by `GroupDecoding`.
template <class Sample>
struct IntLines {
    static constexpr auto decodeGroupInt = decodeGroup<Scaling::Int, Sample>;
    static constexpr auto decodeGroupIntSse = decodeGroupSimd<Sse2, Scaling::Int, Sample>;
    static constexpr auto decodeGroupIntSsse3 = decodeGroupSimd<Ssse3, Scaling::Int, Sample>;
    static constexpr auto decodeGroupIntPopcnt = decodeGroupSimd<Ssse3Popcnt, Scaling::Int, Sample>;

    static constexpr auto decodeLineInt = decodeLine<Sample, decodeGroupInt>;
    static constexpr auto decodeLineIntSse = decodeLine<Sample, decodeGroupInt, decodeGroupIntSse>;
    static constexpr auto decodeLineIntSsse3 = decodeLine<Sample, decodeGroupInt, decodeGroupIntSsse3>;
    static constexpr auto decodeLineIntPopcnt = decodeLine<Sample, decodeGroupInt, decodeGroupIntPopcnt>;
    // The order must be that of the enumerators in `GroupDecoding`: all entries have one type, so
    // a swap would still compile.
    static constexpr std::array kTable{decodeLineInt, decodeLineIntSse, decodeLineIntSsse3, decodeLineIntPopcnt};
};

// For 32-bit rows only; the 16-bit overload uses `IntLines` whatever the factor.
struct FloatLines {
    static constexpr auto decodeGroupFloat = decodeGroup<Scaling::Float, int32_t>;
    static constexpr auto decodeGroupFloatSse = decodeGroupSimd<Sse2, Scaling::Float, int32_t>;
    static constexpr auto decodeGroupFloatSsse3 = decodeGroupSimd<Ssse3, Scaling::Float, int32_t>;
    static constexpr auto decodeGroupFloatPopcnt = decodeGroupSimd<Ssse3Popcnt, Scaling::Float, int32_t>;

    static constexpr auto decodeLineFloat = decodeLine<int32_t, decodeGroupFloat>;
    static constexpr auto decodeLineFloatSse = decodeLine<int32_t, decodeGroupFloat, decodeGroupFloatSse>;
    static constexpr auto decodeLineFloatSsse3 = decodeLine<int32_t, decodeGroupFloat, decodeGroupFloatSsse3>;
    static constexpr auto decodeLineFloatPopcnt = decodeLine<int32_t, decodeGroupFloat, decodeGroupFloatPopcnt>;
    static constexpr std::array kTable{decodeLineFloat, decodeLineFloatSse, decodeLineFloatSsse3,
                                       decodeLineFloatPopcnt};
};

} // namespace

LineDecoder::LineDecoder() : backEnd_(bestGroupDecoding()) {}

void LineDecoder::decodeGroupLine(BitReader& reader, const Quantiser& quantiser, int16_t* row, int width) const
{
    IntLines<int16_t>::kTable[static_cast<size_t>(backEnd_)](reader, quantiser, row, width);
}

void LineDecoder::decodeGroupLine(BitReader& reader, const Quantiser& quantiser, int32_t* row, int width) const
{
    // A factor of 0 means that there is none.
    const auto& table = quantiser.factor != 0 ? FloatLines::kTable : IntLines<int32_t>::kTable;
    table[static_cast<size_t>(backEnd_)](reader, quantiser, row, width);
}

void integrateLowBand(std::span<int32_t> row, int bits)
{
    // `bits` must be 1 to 32. Moving the sum to the top and back extends its sign: with 16 bits,
    // 32767 + 1 becomes -32768. The row's first value is kept as it is, and an empty row is left
    // alone.
    const int spareBits = 32 - bits;
    for (size_t i = 1; i < row.size(); ++i) {
        const uint32_t sum = static_cast<uint32_t>(row[i - 1]) + static_cast<uint32_t>(row[i]);
        row[i] = static_cast<int32_t>(sum << spareBits) >> spareBits;
    }
}

} // namespace talvo_plexa
