/*
 * Decodes a frame in calls that each deliver a stripe of rows for all colours. `decode` first
 * locates the sub-slices one after another, then has the workers decode them into the rings of the
 * sub-images, and then has them pull rows through the filter chains of the strips. The second
 * parallel pass reads what the first one wrote, so the two must not overlap. Decoding runs one
 * slice ahead of delivery until the end of the frame. `initialize` comes first, then `startFrame`
 * before the `decode` calls of each frame.
 */
#include "decoder/raw/wavelet_decoder_core.h"

#include "decoder/raw/high_frame_rate.h"

namespace talvo_plexa {
namespace {

// One slice of a call is the look-ahead, so two is the least that delivers anything.
constexpr uint32_t kMinSlicesPerCall = 2, kMaxSlicesPerCall = 138;
constexpr std::array<uint32_t, kMaxDecodeLevel + 1> kMaxThreadsAtLevel = {16, 16, 16, 3, 1};
/// The strips of a colour of four sub-images; one of fewer gets fewer in proportion.
constexpr uint32_t kMinStripsPerImage = 4;

/// Merges two sub-images side by side, as the low and the high band of a horizontal synthesis.
class PairSynthesis final : public LinebasedWavelet<int32_t> {
public:
    PairSynthesis(const FilterWindow& window, RowSource<int32_t> low, const LinebasedImage<int32_t>& high)
        : window_(window), low_(std::move(low)), high_(high), output_(window.width(), 1)
    {
    }

    const int32_t* getRow(int y) override
    {
        // The low chain was built for `window_.low()` and already starts at its first column,
        // while the ring holds full rows and needs the offset.
        lifting_.horizontal(output_.row(0), low_->getRow(y), high_.row(y) + window_.high().x0, window_.width());
        prefetchRow(high_.row(y + 1) + window_.high().x0, window_.high().width());
        return output_.row(0) + window_.leftMargin();
    }

private:
    const LiftingKernels<int32_t>& lifting_ = LiftingKernels<int32_t>::select();
    FilterWindow window_;
    RowSource<int32_t> low_;
    const LinebasedImage<int32_t>& high_;
    LinebasedImage<int32_t> output_;
};

/// The chain that delivers `columns` of a colour as it is coded. Further sub-images are one more wavelet level.
RowSource<int32_t> mergeSubImages(const Image<int32_t>& image, const Columns& columns)
{
    const auto& parts = image.components;
    if (image.sampling == Sampling::Whole)
        return makeSynthesis(parts[0], columns);

    // The merged picture is twice as wide as a sub-image. The window adds the neighbours that the
    // last horizontal step needs around `columns`.
    const FilterWindow window(columns, 2 * parts[0].width());
    RowSource<int32_t> first = makeSynthesis(parts[0], window.low());
    if (image.sampling == Sampling::SideBySide)
        return std::make_unique<PairSynthesis>(window, std::move(first), parts[1].lowBand());
    const Wavelet<int32_t>::DetailBands details{parts[1].lowBand(), parts[2].lowBand(), parts[3].lowBand()};
    return std::make_unique<Wavelet<int32_t>>(image, window, std::move(first), details);
}

RowSource<int32_t> widenHighFrameRate(const Image<int32_t>& image, uint32_t colour, const Columns& columns)
{
    const FilterWindow window(columns, image.width());
    // The image's own height is already doubled for green at this point, so the coded height comes
    // from a sub-image.
    const int codedHeight = image.components[0].height();
    if (colour == kGreen)
        return makeRowDoubler(mergeSubImages(image, window), window, codedHeight);
    // Halving the window gives the columns to decode: columns 64 to 127 of 256 need the window 62
    // to 129, which is 31 to 64 in the source.
    return makeColumnDoubler(mergeSubImages(image, window.low()), window, codedHeight, colour);
}

bool widens(const RawDecoderInit& init)
{
    // At the other levels the flag has no effect on sizes or chains.
    return init.widenHighFrameRate && init.decodeLevel == 0;
}

bool isSupported(const RawDecoderInit& init)
{
    constexpr PerColour<Sampling> kSingleBayer = {Sampling::SideBySide, Sampling::Whole, Sampling::Whole};
    constexpr PerColour<Sampling> kDoubleBayer = {Sampling::TwoByTwo, Sampling::SideBySide, Sampling::SideBySide};

    // All sub-images of a frame share one size, so green's stands for the other colours too.
    const Rect subImage = subImageRect(init.width, init.height, init.sampling[kGreen]);
    // The tallest frames have as many slices as the bound. A call that takes one of them whole needs one more.
    const uint32_t mostSlices = std::max(kMaxSlicesPerCall, frameSliceCount(subImage) + 1);
    return init.decodeLevel <= kMaxDecodeLevel && init.slicesPerCall >= kMinSlicesPerCall &&
           init.slicesPerCall <= mostSlices && init.width <= UINT16_MAX && init.height <= UINT16_MAX &&
           (init.sampling == kSingleBayer || (init.sampling == kDoubleBayer && !init.widenHighFrameRate)) &&
           isDecodableSubImage(subImage);
}

} // namespace

std::optional<PerColour<Rect>> describeImages(const RawDecoderInit& init)
{
    if (!isSupported(init))
        return std::nullopt;
    const Rect subImage = subImageRect(init.width, init.height, init.sampling[kGreen]);
    PerColour<Rect> images;
    for (uint32_t colour = 0; colour < kColourCount; ++colour) {
        images[colour] = decodedRect(subImage, init.sampling[colour], init.decodeLevel);
        if (widens(init))
            (colour == kGreen ? images[colour].y1 : images[colour].x1) *= 2;
    }
    return images;
}

// Expects a new core, since it appends to the vectors without clearing them.
bool WaveletDecoderCore::initialize(const RawDecoderInit& init)
{
    const std::optional<PerColour<Rect>> delivered = describeImages(init);
    if (!delivered)
        return false;
    // A request for 0 threads becomes 1, and one for 8 at level 3 becomes 3.
    const uint32_t threads = std::clamp(init.threads, 1u, kMaxThreadsAtLevel[init.decodeLevel]);
    const Rect subImage = subImageRect(init.width, init.height, init.sampling[kGreen]);
    sliceCount_ = static_cast<int>(frameSliceCount(subImage));
    slicesPerStripe_ = static_cast<int>(init.slicesPerCall) - 1;

    // All images are built before anything points into them. The strips and `components_` keep
    // references to their contents, so `images_` must not grow afterwards. A ring of
    // `slicesPerCall` slices has room for the look-ahead slice of the previous call and the new
    // ones.
    for (const Sampling sampling : init.sampling)
        images_.emplace_back(subImage, sampling, init.decodeLevel, init.slicesPerCall);
    for (uint32_t colour = 0; colour < kColourCount; ++colour) {
        // Replaces just the rectangle by the delivered size, widening included. `addStrips` cuts
        // that width, so this has to come first; the sub-images keep their coded size.
        static_cast<Rect&>(images_[colour]) = (*delivered)[colour];
        addStrips(colour, init, threads);
    }

    // The index here is the position that `takeSubSlice` checks: first one sub-image of each
    // colour, then the further ones colour by colour.
    for (Image<int32_t>& image : images_)
        components_.push_back(&image.components.front());
    for (Image<int32_t>& image : images_) {
        for (Component<int32_t>& further : std::span(image.components).subspan(1))
            components_.push_back(&further);
    }
    // The first call of a frame needs this many, later ones no more, so `decode` does not have to
    // enlarge the vector.
    subSlices_.reserve(init.slicesPerCall * components_.size());
    return workers_.start(threads);
}

void WaveletDecoderCore::addStrips(uint32_t colour, const RawDecoderInit& init, uint32_t threads)
{
    const Image<int32_t>& image = images_[colour];
    const int dropped = levelsDropped(init.decodeLevel);
    const bool widen = widens(init);
    // Each dropped level halves the rows: at level 3 two levels are dropped, and 8 >> 2 leaves 2
    // rows per slice and sub-image.
    rowsPerSlice_[colour] =
        (kRowsPerGroup >> dropped) * (widen && colour == kGreen ? 2 : subImagesDown(image.sampling));

    const int parts = static_cast<int>(std::max(kMinStripsPerImage, threads));
    const int alignment = (4 << (kWaveletLevels - dropped)) * subImagesAcross(image.sampling);
    // Strips of colours with fewer sub-images are made wider, which evens out the work per strip.
    // With four parts, a colour of two sub-images gets a scale of 2 and so about two strips.
    const int scale = subImageCount(Sampling::TwoByTwo) / subImageCount(image.sampling);
    for (const Columns& columns : cutStrips(image.width(), parts, alignment, scale))
        strips_.push_back(
            {colour, columns, widen ? widenHighFrameRate(image, colour, columns) : mergeSubImages(image, columns)});
}

// The filter chains are not reset here; the doublers, for instance, start over when row 0 is
// requested. After `InvalidCodestream` this call is needed before decoding again, because the
// reader may have moved on while the slice counters have not.
void WaveletDecoderCore::startFrame(ByteView frame)
{
    slices_ = SliceReader(frame);
    slicesDecoded_ = slicesDelivered_ = 0;
}

WaveletDecoderCore::Result WaveletDecoderCore::decode(SliceBatch& batch)
{
    batch.rowsProduced = {};
    // With 5 slices per call and 10 in the frame, the first call decodes slices 0 to 4 and
    // delivers 0 to 3, the second decodes 5 to 8 and delivers 4 to 7, and the third decodes 9 and
    // delivers 8 and 9. If the look-ahead already took the last slice, the final call has nothing
    // left to decode.
    const int stripeEnd = std::min(slicesDelivered_ + slicesPerStripe_, sliceCount_);
    const int lookAheadEnd = std::min(stripeEnd + 1, sliceCount_);
    if (!takeSubSlices(lookAheadEnd - slicesDecoded_))
        return Result::InvalidCodestream;

    // Each item is one sub-slice with a ring region of its own, so the items can run in any order.
    workers_.run(subSlices_.size(), [this](size_t item) {
        const int slice = slicesDecoded_ + static_cast<int>(item / components_.size());
        decodeSlice(*components_[item % components_.size()], lines_, subSlices_[item], slice);
    });
    // Moved on only after the run, because the tasks compute their slice number from it.
    slicesDecoded_ = lookAheadEnd;

    for (uint32_t colour = 0; colour < kColourCount; ++colour) {
        // The last slice may reach beyond the image: with 8 rows per slice and a height of 1084,
        // slice 135 delivers 1084 - 1080 = 4 rows.
        const auto rowOf = [&](int slice) { return std::min(slice * rowsPerSlice_[colour], images_[colour].height()); };
        batch.rowsProduced[colour] = static_cast<uint32_t>(rowOf(stripeEnd) - rowOf(slicesDelivered_));
    }
    workers_.run(strips_.size(), [&](size_t item) { processStripe(strips_[item], batch); });
    slicesDelivered_ = stripeEnd;
    return stripeEnd == sliceCount_ ? Result::Complete : Result::MoreRows;
}

// Runs on one thread, since the start of a sub-slice is known only from the lengths before it. A
// bad header anywhere in the batch is found before any ring is written.
bool WaveletDecoderCore::takeSubSlices(int count)
{
    subSlices_.clear();
    for (int slice = 0; slice < count; ++slice) {
        std::optional<ByteView> payload = slices_.next();
        for (size_t position = 0; position < components_.size(); ++position) {
            const std::optional<ByteView> subSlice = payload ? takeSubSlice(*payload, position) : std::nullopt;
            if (!subSlice)
                return false;
            // Keeps the order that `decode` divides by: the entry for a slice and position is
            // slice x `components_.size()` + position. Payload left over after the last component
            // is ignored.
            subSlices_.push_back(*subSlice);
        }
    }
    return true;
}

// Rows are pulled in ascending order and continue where the previous call stopped, as the chains
// keep state between calls. Strips of one colour write separate columns of the same rows, so they
// need no lock.
void WaveletDecoderCore::processStripe(PreDwt_t<int32_t>& strip, const SliceBatch& batch)
{
    const uint32_t colour = strip.colour;
    const int firstRow = slicesDelivered_ * rowsPerSlice_[colour];
    // Counted in samples, not bytes, and over the full image width rather than that of the strip.
    const size_t stride = images_[colour].width();
    for (uint32_t row = 0; row < batch.rowsProduced[colour]; ++row) {
        output_.storeLine16(batch.output[colour] + row * stride + strip.columns.x0,
                            strip.rows->getRow(firstRow + static_cast<int>(row)), strip.columns.width(),
                            batch.gain[colour]);
    }
}

std::unique_ptr<WaveletDecoderCore> createWaveletDecoder(const RawDecoderInit& init)
{
    auto core = std::make_unique<WaveletDecoderCore>();
    return core->initialize(init) ? std::move(core) : nullptr;
}

} // namespace talvo_plexa
