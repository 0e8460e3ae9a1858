/*
 * Splits a frame into slices and sub-slices by their length fields and decodes the coefficients.
 * `next` yields the payload of one slice after another, `takeSubSlice` cuts pieces off its front,
 * and `decodeSlice` reads such a piece with two bit readers, one for the quantisers and one for
 * the rows. Both cutting steps check the header first, and a failed check leaves their input as it
 * was.
 */
#include "decoder/raw/codestream.h"

namespace talvo_plexa {
namespace {

// Slices and sub-slices have headers of one unit.
constexpr size_t kSliceIndexOffset = 6;
constexpr size_t kPositionOffset = 7;
constexpr size_t kFieldWidthsOffset = 8;
constexpr size_t kBandParametersOffset = 9;
constexpr size_t kLengthOffset = 14;

/// The most bits that a band's shift and step may take together.
constexpr uint32_t kBandParameterBits = 4;

/// 128 x 2^(k / 16)
constexpr std::array<uint32_t, 16> kSteps = {128, 134, 140, 146, 152, 159, 166, 173,
                                             181, 189, 197, 206, 215, 225, 235, 245};

struct FieldWidths {
    explicit FieldWidths(ByteView subSlice)
        : shift(subSlice[kFieldWidthsOffset] >> 4), step(subSlice[kFieldWidthsOffset] & 15)
    {
    }

    uint32_t shift, step;
};

Quantiser readQuantiser(BitReader& parameters, const FieldWidths& widths)
{
    const uint32_t shift = parameters.readBits(widths.shift);
    if (widths.step == 0)
        return Quantiser::shifted(shift);
    // Missing low bits of the index count as zero, so one bit chooses between 128 and 181. With a
    // shift of 3 and the step bits 01 the entry is 152, and (152 << 3) / 128 gives 9.5.
    const uint32_t step = kSteps[parameters.readBits(widths.step) << (kBandParameterBits - widths.step)];
    return Quantiser::scaled(static_cast<float>(step << shift) / kSteps[0]);
}

} // namespace

std::optional<ByteView> SliceReader::next()
{
    if (rest_.size() < kUnitBytes || readBigEndian(rest_, kSliceIndexOffset, 2) != nextIndex_)
        return std::nullopt;
    const size_t size = readBigEndian(rest_, kLengthOffset, 2) * kUnitBytes;
    if (size <= kUnitBytes || size > rest_.size())
        return std::nullopt;

    const ByteView payload = rest_.first(size).subspan(kUnitBytes);
    rest_ = rest_.subspan(size);
    ++nextIndex_;
    return payload;
}

std::optional<ByteView> takeSubSlice(ByteView& payload, size_t position)
{
    if (payload.size() < kUnitBytes || payload[0] != 0 || payload[kPositionOffset] != position)
        return std::nullopt;
    const FieldWidths widths(payload);
    // This length leaves out the header, hence the added unit, whereas the one in a slice header
    // includes it.
    const size_t size = (readBigEndian(payload, kLengthOffset, 2) + 1) * kUnitBytes;
    // `readQuantiser` relies on this bound: with more than four step bits its shift count would
    // wrap around.
    if (widths.shift + widths.step > kBandParameterBits || size > payload.size())
        return std::nullopt;

    const ByteView subSlice = payload.first(size);
    payload = payload.subspan(size);
    return subSlice;
}

void decodeSlice(Component<int32_t>& component, const LineDecoder& lines, ByteView subSlice, int slice)
{
    const FieldWidths widths(subSlice);
    BitReader parameters(subSlice.subspan(kBandParametersOffset));
    BitReader reader(subSlice.subspan(kUnitBytes));
    for (Resolution<int32_t>& resolution : component.resolutions) {
        for (Subband<int32_t>& band : resolution.bands) {
            // Read even if the band has no row in this slice, or the next bands would get the
            // wrong bits.
            const Quantiser quantiser = readQuantiser(parameters, widths);
            component.forEachBandRow(band, slice * kRowsPerGroup, [&](int32_t* row, int width) {
                lines.decodeGroupLine(reader, quantiser, row, width);
            });
        }
    }
}

} // namespace talvo_plexa
