// The layout of a RAW frame: behind the picture header come slices of eight rows, each with one sub-slice for every
// sub-image. A sub-slice is a header with the bands' quantisers, then the rows of all bands as one bit string.
#pragma once

#include "decoder/entropy/line_decoder.h"
#include "decoder/wavelet/component.h"

#include <optional>

namespace talvo_plexa {

/// Walks through the slices of a frame.
class SliceReader {
public:
    SliceReader() = default;
    /// `frame` has at least its picture header.
    explicit SliceReader(ByteView frame) : rest_(frame.subspan(PictureHeader::kBytes)) {}

    /// The payload of the next slice; none if that is cut short or out of sequence.
    std::optional<ByteView> next();

private:
    ByteView rest_;
    uint32_t nextIndex_ = 0;
};

/// Takes the sub-slice at `position` off the front of a slice's payload; none if it is malformed or does not fit.
std::optional<ByteView> takeSubSlice(ByteView& payload, size_t position);

/// Decodes a sub-slice that `takeSubSlice` accepted into the rings of its sub-image, as far as those are decoded.
void decodeSlice(Component<int32_t>& component, const LineDecoder& lines, ByteView subSlice, int slice);

} // namespace talvo_plexa
