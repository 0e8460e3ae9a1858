#pragma once

#include "decoder/decoder_workers.h"
#include "decoder/raw/codestream.h"
#include "decoder/wavelet/image.h"
#include "decoder/wavelet/output.h"

namespace talvo_plexa {

struct RawDecoderInit {
    uint32_t threads = 1;
    uint32_t decodeLevel = 0;
    /// 2 to 138, or to one more than the frame has. A call delivers the rows of one slice fewer, because the transform
    /// looks one slice ahead.
    uint32_t slicesPerCall = 2;
    uint32_t width = 0, height = 0; ///< Of green as it is coded.
    PerColour<Sampling> sampling{};
    bool widenHighFrameRate = false; ///< At level 0, double green's rows and the columns of red and blue.
};

/// The slices of a frame whose sub-images have this size.
inline uint32_t frameSliceCount(const Rect& subImage)
{
    return static_cast<uint32_t>(ceilDiv(std::max(subImage.height(), 0), kRowsPerGroup));
}

/// The decoded size of each colour; none for a record that is not supported.
std::optional<PerColour<Rect>> describeImages(const RawDecoderInit& init);

/// Where one call writes. Rows have no padding.
struct SliceBatch {
    PerColour<uint16_t*> output{};
    PerColour<Gain> gain{};
    PerColour<uint32_t> rowsProduced{}; ///< Set by the decoder.
};

/// The decoder of RAW frames, codestream version 0.
class WaveletDecoderCore {
public:
    enum class Result { Complete, MoreRows, InvalidCodestream };

    /// False for a record that is not supported, or when a thread cannot be started. Throws `std::bad_alloc`.
    [[nodiscard]] bool initialize(const RawDecoderInit& init);

    uint32_t threadCount() const { return workers_.threadCount(); }

    /// Forgets the frame before. `frame` has at least its picture header, and stays valid while it is decoded.
    void startFrame(ByteView frame);

    /// Decodes the next slices and delivers their rows.
    Result decode(SliceBatch& batch);

private:
    void addStrips(uint32_t colour, const RawDecoderInit& init, uint32_t threads);
    bool takeSubSlices(int count);
    void processStripe(PreDwt_t<int32_t>& strip, const SliceBatch& batch);

    const LineDecoder lines_;
    const RawOutputKernels& output_ = RawOutputKernels::select();

    std::vector<Image<int32_t>> images_;
    std::vector<Component<int32_t>*> components_; ///< In the order of a slice's sub-slices.
    std::vector<PreDwt_t<int32_t>> strips_;
    PerColour<int> rowsPerSlice_{};
    int sliceCount_ = 0;
    int slicesPerStripe_ = 0;

    SliceReader slices_;
    std::vector<ByteView> subSlices_; ///< Of this call, slice by slice.
    int slicesDecoded_ = 0;
    int slicesDelivered_ = 0;

    DecoderWorkers workers_;
};

/// An initialised decoder, or null.
std::unique_ptr<WaveletDecoderCore> createWaveletDecoder(const RawDecoderInit& init);

} // namespace talvo_plexa
