// Both ZELT decoders. A `Generation` says what tells them apart:
//
//     using Sample = ...;                         // of coefficients and of the transform
//     static constexpr const char* kVersion;
//     static OutputCurve curveFor(uint32_t codestreamVersion);   // empty for a version that is not supported
#pragma once

#include "decoder/decoder_workers.h"
#include "decoder/zelt/green_pair.h"
#include "decoder/zelt/sub_image_decoder.h"
#include "decoder/zelt/zelt_decoder.h"

namespace talvo_plexa {

/// Makes codes linear. It has an entry for every code, so its size gives the precision of the samples.
using OutputCurve = std::span<const uint16_t>;

/// The column strips of a ZELT colour for `threads` threads. Red and blue share the threads, so theirs are wider.
inline std::vector<Columns> cutZeltStrips(int width, Sampling sampling, uint32_t decodeLevel, uint32_t threads)
{
    // The alignment is 64 columns per sub-image at level 0 and halves with each level: at level 2
    // it is 16, or 32 for two side by side.
    const int alignment = (64 >> decodeLevel) * subImagesAcross(sampling);
    return cutStrips(width, static_cast<int>(threads), alignment, 2 / subImagesAcross(sampling));
}

// Decodes a frame over one or more calls. Entropy decoding fills the rings of `images_` one line
// group at a time, and the strips pull rows out of them, each strip covering its own columns.
// `rowsDelivered_` and the two `groupsDecoded` counts carry the position from call to call.
template <class Generation>
class ZeltDecoderCore {
    using Sample = typename Generation::Sample;

public:
    // Runs once per core, since it appends to the images, sub-images and strips.
    ZeltResult initialize(ZeltDecoderInit& init)
    {
        // This comes first because it bounds the decode level, which indexes kMaxThreadsAtLevel
        // below.
        if (const ZeltResult result = describeImages(init); result != ZeltResult::Ok)
            return result;
        if (Generation::curveFor(init.header.version).empty())
            return ZeltResult::InvalidCodestream;
        header_ = init.header;
        subImage_ = subImageOnGrid(header_);

        // A request for 64 threads at level 2 becomes 16, and one for 0 becomes 1.
        const uint32_t threads = std::clamp(init.threads, 1u, kMaxThreadsAtLevel[init.decodeLevel]);
        rowsPerGroup_ = kRowsPerGroup >> levelsDropped(init.decodeLevel);
        maxRows_ = static_cast<int>(std::min<uint32_t>(init.maxRowsPerCall, subImage_.height()));
        // One group more, since a call need not start where a line group does.
        const int ringGroups = ceilDiv(maxRows_, rowsPerGroup_) + lookAhead() + 1;

        // All images are made before any colour is added: the sub-image decoders and strips keep
        // references into `images_`, which must not grow after that.
        for (uint32_t colour = 0; colour < header_.componentCount; ++colour)
            images_.emplace_back(subImage_, header_.sampling[colour], init.decodeLevel, ringGroups);
        for (uint32_t colour = 0; colour < images_.size(); ++colour)
            addColour(colour == kGreen ? green_ : differences_, colour, init.decodeLevel, threads);
        reference_ = {images_[kGreen].width(), maxRows_};
        return workers_.start(threads) ? ZeltResult::Ok : ZeltResult::NoWorkers;
    }

    ZeltResult decode(DecodeRecord& record)
    {
        if (record.frame.data()) {
            if (const ZeltResult result = startFrame(record); result != ZeltResult::Ok)
                return result;
        }
        // True until a frame has passed all checks of startFrame. It stays in progress after its
        // last row, so a further call delivers no rows and returns Ok again.
        if (!inFrame_)
            return ZeltResult::InvalidCodestream;
        if (const ZeltResult result = checkOutput(record); result != ZeltResult::Ok)
            return result;

        const int height = images_[kGreen].height();
        // With 1000 rows in all, 960 delivered and room for 48, this call delivers 40.
        const auto rows = static_cast<int>(std::min<uint32_t>(rowsThatFit(record, kGreen), height - rowsDelivered_));
        // The reference rows and the rings are sized for `maxRows_`. The frame stays in progress,
        // so the caller may go on with a smaller capacity.
        if (rows > maxRows_)
            return ZeltResult::InvalidParameter;

        deliver(record, rows);
        rowsDelivered_ += rows;
        // The total is scaled by this call's pitch, so it is a meaningful byte count only if the
        // pitch stays the same throughout the frame.
        for (uint32_t colour = 0; colour < images_.size(); ++colour)
            record.produced[colour] = rowsDelivered_ * record.pitch[colour];
        return rowsDelivered_ == height ? ZeltResult::Ok : ZeltResult::MoreRows;
    }

    uint32_t threadCount() const { return workers_.threadCount(); }

private:
    static constexpr std::array<uint32_t, kMaxDecodeLevel + 1> kMaxThreadsAtLevel = {32, 32, 16, 16, 8};

    /// Colours that are worked on together: green, or red and blue, which need green's rows.
    struct ColourSet {
        std::vector<SubImageDecoder<Sample>> subImages;
        std::vector<PreDwt_t<Sample>> strips;
        // Line groups before this one are decoded in every sub-image of the set.
        int groupsDecoded = 0;
    };

    // The version is not compared, since startFrame picks the curve anew for each frame.
    bool checkHeader(const PictureHeader& header) const
    {
        return header.componentCount == header_.componentCount && header.width == header_.width &&
               header.height == header_.height && header.levelCount == header_.levelCount &&
               header.sampling == header_.sampling;
    }

    void addColour(ColourSet& set, uint32_t colour, uint32_t decodeLevel, uint32_t threads)
    {
        Image<Sample>& image = images_[colour];
        const bool isPair = image.sampling == Sampling::SideBySide;
        // The first sub-image is part `colour` of the layers from 0 on. The second one of a pair
        // is part 0 of the further layer.
        set.subImages.emplace_back(image.components[0], 0, colour);
        if (isPair)
            set.subImages.emplace_back(image.components[1], kFurtherSubImageLayer, 0);

        for (const Columns& columns : cutZeltStrips(image.width(), image.sampling, decodeLevel, threads)) {
            RowSource<Sample> rows = isPair ? std::make_unique<GreenPair<Sample>>(image, columns)
                                            : makeSynthesis(image.components[0], columns);
            set.strips.push_back({colour, columns, std::move(rows)});
        }
    }

    // Zeroing the group counts makes the next frame fill the rings from group 0 again.
    void resetFrame()
    {
        inFrame_ = false;
        rowsDelivered_ = green_.groupsDecoded = differences_.groupsDecoded = 0;
    }

    ZeltResult startFrame(DecodeRecord& record)
    {
        // Tested before the reset, so a buffer this short leaves a frame already in progress as it
        // was. Any later failure ends that frame.
        if (record.frame.size() <= PictureHeader::kBytes)
            return ZeltResult::InvalidLayerTable;
        resetFrame();
        record.produced = {};

        const PictureHeader header = PictureHeader::read(record.frame);
        if (!checkHeader(header))
            return ZeltResult::HeaderMismatch;
        curve_ = Generation::curveFor(header.version);
        if (curve_.empty())
            return ZeltResult::InvalidCodestream;

        const ZeltResult result = parseLayerTable(record);
        inFrame_ = result == ZeltResult::Ok;
        return result;
    }

    ZeltResult parseLayerTable(DecodeRecord& record)
    {
        const std::optional<LayerTable> table = parseLayerRecords(record.frame);
        if (!table)
            return ZeltResult::InvalidLayerTable;

        // Starting from the end of the table makes `usedBytes` cover at least the table itself.
        // Only parts that this decode level reads extend it, so a reduced decode accepts a frame
        // that is cut off behind them.
        uint64_t dataEnd = table->dataStart;
        forEachSubImage([&](auto& subImage) { dataEnd = std::max(dataEnd, subImage.dataEnd(*table)); });
        // Set before the test for truncation, so that the caller learns how many bytes are needed.
        record.usedBytes = static_cast<uint32_t>(std::min<uint64_t>(dataEnd, UINT32_MAX));
        if (dataEnd > record.frame.size())
            return ZeltResult::Truncated;

        bool parsed = true;
        // parsePackets relies on the parts lying inside the frame, which the test above has
        // established. After the first failure the remaining sub-images are skipped.
        forEachSubImage([&](auto& subImage) { parsed = parsed && subImage.parsePackets(record.frame, *table); });
        return parsed ? ZeltResult::Ok : ZeltResult::InvalidCodestream;
    }

    // The algorithms take the function by value, so it must keep its results through references,
    // as the lambdas above do.
    template <class Function>
    void forEachSubImage(Function function)
    {
        std::ranges::for_each(green_.subImages, function);
        std::ranges::for_each(differences_.subImages, function);
    }

    static uint32_t rowsThatFit(const DecodeRecord& record, uint32_t colour)
    {
        return record.capacity[colour] / record.pitch[colour];
    }

    ZeltResult checkOutput(const DecodeRecord& record) const
    {
        for (uint32_t colour = 0; colour < images_.size(); ++colour) {
            if (!record.output[colour] || record.pitch[colour] < images_[colour].width() * sizeof(uint16_t))
                return ZeltResult::InvalidOutput;
            // With 8 rows per group, 7 rows are too few, and 40 against green's 48 differ in whole
            // groups: both give InvalidOutput. 50 against 48 agree in groups but not in rows,
            // which gives InvalidParameter.
            const uint32_t rows = rowsThatFit(record, colour), greenRows = rowsThatFit(record, kGreen);
            if (rows / rowsPerGroup_ == 0 || rows / rowsPerGroup_ != greenRows / rowsPerGroup_)
                return ZeltResult::InvalidOutput;
            if (rows != greenRows)
                return ZeltResult::InvalidParameter;
        }
        return ZeltResult::Ok;
    }

    /// The line groups that the transform needs beyond those whose worth of rows it delivers.
    int lookAhead() const { return subImage_.y0 > kFirstGroupRow + kRowsPerGroup / 2 ? 3 : 2; }

    // `rows` counts from the top of the frame, not of the call. With 8 rows per group and a
    // look-ahead of 2, 20 rows need 3 + 2 = 5 groups. The look-ahead is 3 when the first group
    // holds fewer than 4 rows. Near the bottom the number of groups is the limit.
    int groupsNeededFor(int rows) const
    {
        return std::min(ceilDiv(rows, rowsPerGroup_) + lookAhead(), lineGroupCount(subImage_));
    }

    /// Each set's strips run beside the entropy decoding of the other set. The many short line groups keep all
    /// threads busy until the few long strips are done, and the workers are woken only twice.
    void deliver(const DecodeRecord& record, int rows)
    {
        const int end = rowsDelivered_ + rows;
        // This has work only when the previous call did not decode far enough, as at the start of
        // a frame. With 16 rows a call, 8 per group and a look-ahead of 2, the first call decodes
        // 4 green groups here and the last phase goes on to 6, which is what the second call
        // needs.
        runPhase({}, record, rows, green_, groupsNeededFor(end));
        // Green's strips must finish before those of red and blue start, because the latter use
        // the rows in `reference_`.
        runPhase(green_.strips, record, rows, differences_, groupsNeededFor(end));
        runPhase(differences_.strips, record, rows, green_, groupsNeededFor(end + maxRows_));
    }

    /// Delivers `rows` rows of `strips`, and decodes the line groups of `other` that precede `groupEnd`.
    void runPhase(std::span<PreDwt_t<Sample>> strips, const DecodeRecord& record, int rows, ColourSet& other,
                  int groupEnd)
    {
        // The set may already be ahead of `groupEnd`. Without the lower bound of 0, the negative
        // difference would become a huge unsigned count.
        const size_t groups = std::max(groupEnd - other.groupsDecoded, 0);
        const size_t subImages = other.subImages.size();
        // The curve's size is a power of two, so its trailing zeros give the bits of a code: 4096
        // entries mean 12.
        const int precision = std::countr_zero(curve_.size());
        // Strips take the first items, then come the groups, with the sub-images of a group side
        // by side: for two sub-images, item 5 behind the strips is the second sub-image of the
        // third group. A set without sub-images adds no items, so the divisions by their number
        // are not reached.
        workers_.run(strips.size() + groups * subImages, [&](size_t item) {
            if (item < strips.size())
                return processRows(strips[item], record, rows);
            item -= strips.size();
            const int group = other.groupsDecoded + static_cast<int>(item / subImages);
            other.subImages[item % subImages].decodeLineGroup(group, precision);
        });
        // Raised only after the run, since the items compute their group from the old value.
        other.groupsDecoded += static_cast<int>(groups);
    }

    // Runs at the same time for different strips, which write separate columns of the same rows.
    void processRows(PreDwt_t<Sample>& strip, const DecodeRecord& record, int rows)
    {
        const uint32_t colour = strip.colour;
        const int x0 = strip.columns.x0, width = strip.columns.width();
        // The kernels get a pointer to the middle of the curve, from which indices -limit to limit
        // - 1 span the table: with 4096 entries, -2048 is entry 0.
        const int limit = static_cast<int>(curve_.size() / 2);
        const int greens = images_[kGreen].width() / images_[colour].width();
        const Gain& gain = record.gain[colour];
        const auto& differences = greens == 2 ? output_.againstGreenPairs : output_.againstGreen;
        const auto& forms = colour == kGreen ? output_.green : differences;
        const auto output = gain.isUnity() ? forms.plain : forms.withGain;

        for (int row = 0; row < rows; ++row) {
            uint16_t* dst = record.output[colour] + row * (record.pitch[colour] / sizeof(uint16_t)) + x0;
            // Reference rows count from the start of this call. Where green is twice as wide,
            // column x0 of red or blue belongs to green's column 2 * x0.
            int16_t* green = reference_.row(row) + greens * x0;
            // Tested for each row, since the pitch need not keep the alignment of the row before.
            const bool streaming = reinterpret_cast<uintptr_t>(dst) % kStreamingAlignment == 0;
            if (!streaming)
                prefetchRow(dst, width);
            prefetchRow(green, greens * width);

            // Rows must be requested one by one from the image's top: GreenPair, for one, keeps
            // only two updated rows and starts them at the first.
            const Sample* samples = strip.rows->getRow(images_[colour].y0 + rowsDelivered_ + row);
            output({dst, samples, green, width, limit, curve_.data() + limit, gain, streaming});
        }
    }

    const ZeltOutputKernels<Sample>& output_ = ZeltOutputKernels<Sample>::select();

    PictureHeader header_;
    Rect subImage_;
    int rowsPerGroup_ = 0; ///< Delivered rows, at the decode level.
    int maxRows_ = 0;
    std::vector<Image<Sample>> images_;
    ColourSet green_, differences_;
    LinebasedImage<int16_t> reference_; ///< The codes of this call's green rows.

    bool inFrame_ = false;
    // A view only: the table must outlive the core.
    OutputCurve curve_;
    int rowsDelivered_ = 0;

    // Declared last, so it is destroyed before the images and strips on which its threads work.
    DecoderWorkers workers_;
};

/// Holds a core from `initialize` to `uninitialize`.
template <class Generation>
class ZeltDecoderOf final : public ZeltDecoder {
public:
    ZeltResult initialize(ZeltDecoderInit& init) override
    {
        // The old core goes first, so its memory is free for the new one, and a failed call leaves
        // the decoder uninitialized.
        core_.reset();
        auto core = std::make_unique<ZeltDecoderCore<Generation>>();
        const ZeltResult result = core->initialize(init);
        if (result == ZeltResult::Ok)
            core_ = std::move(core);
        return result;
    }

    ZeltResult decode(DecodeRecord& record) override
    {
        return core_ ? core_->decode(record) : ZeltResult::NotInitialized;
    }

    void uninitialize() override { core_.reset(); }
    const char* getVersion() const override { return Generation::kVersion; }

private:
    std::unique_ptr<ZeltDecoderCore<Generation>> core_;
};

} // namespace talvo_plexa
