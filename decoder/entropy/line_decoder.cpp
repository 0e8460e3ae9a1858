#include "decoder/entropy/line_decoder.h"

#include "pipeline/arithmetic.h"
#include "pipeline/cpu_features.h"

#include <cmath>

namespace talvo_plexa {
namespace {

constexpr uint32_t kMaxWidthAfterRun = 19;

GroupDecoding bestGroupDecoding()
{
    switch (bestInstructionSet()) {
    case InstructionSet::Scalar: return GroupDecoding::Portable;
    case InstructionSet::Sse2: return GroupDecoding::Sse2;
    default: return hasPopulationCount() ? GroupDecoding::Ssse3Popcnt : GroupDecoding::Ssse3;
    }
}

template <class Sample>
NarrowGroupDecoder<Sample>* narrowGroupDecoder(GroupDecoding backEnd)
{
    switch (backEnd) {
    case GroupDecoding::Sse2: return decodeGroupsSse<Sample>;
    case GroupDecoding::Ssse3: return decodeGroupsSsse3<Sample>;
    case GroupDecoding::Ssse3Popcnt: return decodeGroupsPopcnt<Sample>;
    default: return nullptr;
    }
}

uint32_t dequantise(uint32_t magnitude, const Quantiser& quantiser)
{
    constexpr float kLargestInt32 = 0x7FFFFF80;

    if (quantiser.factor != 0)
        return static_cast<uint32_t>(
            std::lrint(std::min(static_cast<float>(magnitude) * quantiser.factor, kLargestInt32)));
    return (magnitude << quantiser.shift) + quantiser.bias - (magnitude & quantiser.oddMask);
}

/// The length of a run of zero groups: a unary count k, then k bits that are added to 2^k. The largest k that makes
/// sense stands for all the `remaining` groups.
uint32_t readZeroRun(BitReader& reader, uint32_t remaining)
{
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

/// Decodes any one group, and updates `width` for the next.
template <class Sample>
void decodeGroup(BitReader& reader, const Quantiser& quantiser, uint32_t& width, bool isLast, Sample* group)
{
    std::array<uint32_t, kGroupSize> magnitudes;
    if (width <= kMaxNarrowWidth) {
        const uint32_t all = reader.readBits(kGroupSize * width);
        for (int i = 0; i < kGroupSize; ++i)
            magnitudes[i] = all >> (kGroupSize - 1 - i) * width & ((1u << width) - 1);
    } else {
        for (uint32_t& magnitude : magnitudes)
            magnitude = reader.readBits(width);
    }
    if (!isLast)
        reader.readGroupWidth(width);

    // Without branches, since magnitudes and signs are as good as random.
    uint32_t signs = reader.readBits(kGroupSize - static_cast<uint32_t>(std::ranges::count(magnitudes, 0u)));
    for (int i = kGroupSize - 1; i >= 0; --i) {
        const uint32_t hasSign = magnitudes[i] != 0;
        const uint32_t sign = hasSign - 2 * (signs & hasSign);
        signs >>= hasSign;
        group[i] = saturate<Sample>(static_cast<int32_t>(dequantise(magnitudes[i], quantiser) * sign));
    }
}

} // namespace

LineDecoder::LineDecoder() : backEnd_(bestGroupDecoding()) {}

template <class Sample>
void LineDecoder::decodeGroupLine(BitReader& reader, const Quantiser& quantiser, Sample* row, int rowWidth) const
{
    NarrowGroupDecoder<Sample>* const decodeNarrowGroups = narrowGroupDecoder<Sample>(backEnd_);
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
            at.width = reader.readUnaryBounded(BitReader::kUnbounded) + 1;
            if (at.width > kMaxWidthAfterRun || !reader.ok())
                break;
        }
        Sample* const lastGroup = end - kGroupSize;
        if (decodeNarrowGroups && at.width <= kMaxNarrowWidth) {
            at.position = reader.position();
            decodeNarrowGroups(at, lastGroup, quantiser);
            reader.seek(at.position);
            if (at.width == 0)
                continue;
        }
        decodeGroup(reader, quantiser, at.width, at.group == lastGroup, at.group);
        at.group += kGroupSize;
    }
    std::fill(at.group, end, Sample{0});
}

template void LineDecoder::decodeGroupLine(BitReader&, const Quantiser&, int16_t*, int) const;
template void LineDecoder::decodeGroupLine(BitReader&, const Quantiser&, int32_t*, int) const;

void integrateLowBand(std::span<int32_t> row, int bits)
{
    const int spareBits = 32 - bits;
    for (size_t i = 1; i < row.size(); ++i) {
        const uint32_t sum = static_cast<uint32_t>(row[i - 1]) + static_cast<uint32_t>(row[i]);
        row[i] = static_cast<int32_t>(sum << spareBits) >> spareBits;
    }
}

} // namespace talvo_plexa
