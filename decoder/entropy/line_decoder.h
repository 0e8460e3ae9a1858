// The entropy coding of one row of coefficients, which all codestream versions share.
//
// A row is cut into groups of four. A group is its four magnitudes, all of one bit width, then the code for the next
// group's width, then a sign bit for each magnitude that is not zero. A width of 0 announces a run of zero groups.
#pragma once

#include "decoder/entropy/bit_reader.h"
#include "decoder/entropy/group_unpack_table.h"
#include "decoder/entropy/narrow_groups.h"

#include <limits>

namespace talvo_plexa {

class LineDecoder {
public:
    /// With the best back end for this processor.
    LineDecoder();
    explicit LineDecoder(GroupDecoding backEnd) : backEnd_(backEnd) {}

    GroupDecoding backEnd() const { return backEnd_; }

    /// Fills `row` with `width` coefficients, rounded up to whole groups. Damage is concealed: from where the bits
    /// stop making sense, the row is zero.
    void decodeGroupLine(BitReader& reader, const Quantiser& quantiser, int32_t* row, int width) const;
    /// The same, saturated to 16 bits, for a quantiser without a factor.
    void decodeGroupLine(BitReader& reader, const Quantiser& quantiser, int16_t* row, int width) const;

private:
    GroupDecoding backEnd_;
};

/// Undoes the differential coding of a low band's row. The running sum wraps to a signed number of `bits` bits.
void integrateLowBand(std::span<int32_t> row, int bits);

template <class Sample>
constexpr Sample saturate(int32_t value)
{
    return static_cast<Sample>(
        std::clamp<int32_t>(value, std::numeric_limits<Sample>::min(), std::numeric_limits<Sample>::max()));
}

} // namespace talvo_plexa
