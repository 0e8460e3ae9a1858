/*
 * Wraps the RAW and ZELT decoders in a module that delivers each frame as a series of stripes, in
 * planes of red, green and blue. `getOutputInfo` vets the parameters and describes the planes, and
 * `initialize` builds the decoders from the same helpers, so that both agree. For each frame the
 * host calls `setParam` with null, then `process` with a source, then `process` again until the
 * end of the frame is flagged. `rowsDelivered_` carries the position from one stripe to the next.
 */
#include "decoder/qmtc_decoder.h"

#include "decoder/decoder_profile.h"
#include "decoder/plane_margins.h"
#include "decoder/qmtc3/decoder.h"
#include "decoder/qmtc3x/decoder.h"
#include "decoder/raw/wavelet_decoder_core.h"

#include <bit>

namespace talvo_plexa {
namespace {

/// The decoders work in the order green, red, blue; buffers have red, green, blue.
constexpr PerColour<uint32_t> kPlaneOf = {1, 0, 2};

constexpr uint32_t kSampleDepth = 16;
constexpr uint32_t kMaxSlicesPerBatch = 256;

/// The checks of a frame's picture header, by the numbers that the error text gives them.
enum class HeaderFault {
    None = 0,
    Version = 1,
    Width = 2,
    Height = 3,
    ComponentCount = 4,
    Depth = 5,
    SampleCount = 8,
    ReducedSampleCount = 9,
};

/// Rows of green in a stripe. Unless the mosaic is double Bayer, a row of green stands for two of the mosaic.
uint32_t greenRowsPerStripe(const DecoderParam& param, int profile)
{
    // At full scale 1080 lines per call are 540 rows of green for a single-Bayer mosaic, but 1080
    // for double Bayer or reduced RGB.
    return param.scale == 0 && !isDoubleBayerProfile(profile) ? param.linesPerCall / 2 : param.linesPerCall;
}

/// The slices that give `lines` lines at a decode level, and one to look ahead.
uint32_t slicesFor(uint32_t lines, uint32_t level)
{
    // A slice gives 16 lines at level 0 and one at level 4. So 540 lines at level 0 take 33 + 1
    // slices, and the sum never exceeds `kMaxSlicesPerBatch`.
    return std::min(kMaxSlicesPerBatch - 1, lines >> (kMaxDecodeLevel - level)) + 1;
}

/// None for stripes or planes beyond 32 bits.
std::optional<VideoBufferDesc> describeOutput(const DecoderParam& param, int profile)
{
    const bool doubleBayer = isDoubleBayerProfile(profile);
    const VideoFormat mosaic = doubleBayer              ? VideoFormat::DoubleBayerU16
                               : profile == kHfrProfile ? VideoFormat::HfrBayerU16
                                                        : VideoFormat::SingleBayerU16;
    std::optional<VideoBufferDesc> desc =
        describeStripes(param.scale == 0 ? mosaic : VideoFormat::RgbU16, BufferType::Host, param.width, param.height,
                        greenRowsPerStripe(param, profile));
    // Reduced pictures are plain RGB, whose planes need none of the adjustments below.
    if (!desc || param.scale != 0)
        return desc;

    auto& [red, green, blue] = desc->plane;
    // Half of green's bytes, in whole rows also when the width is odd.
    const uint32_t width = doubleBayer ? param.width : param.width / 2;
    // In both mosaics red and blue have half as many rows as the mosaic, in the stripe as in the
    // whole plane. Their width is halved only in a single-Bayer one.
    red = blue = {param.linesPerCall / 2 * getLineBytes(mosaic, width, 0), width, param.height / 2};
    // The description was made with the mosaic's full height, while a green row covers two of its
    // rows.
    if (!doubleBayer)
        green.height /= 2;
    return desc;
}

/// What hosts are told that decoding takes: the rings of each decoded level and a fixed share, modulo 2^32.
uint32_t estimateWorkMemory(uint32_t width, uint32_t level, uint32_t slices)
{
    const auto rings = [](uint32_t bands, uint32_t columns, uint32_t rows) {
        // Ring heights are rounded up to a power of two with a row to spare: 34 rows take 64, and
        // 64 rows take 128.
        return 3 * bands * (columns + 31) * std::bit_ceil(rows + 1);
    };
    const uint32_t half = 2 * width >> 2, quarter = 2 * width >> 3;

    uint32_t bytes = level == 0 ? 14 * width + 16937 + 40 * (2 * width + 31) * slices : 16384;
    // The coarsest level has a single low band. Each finer level that is decoded adds three bands
    // of its own, with twice the rows of the level before from the second addition on.
    bytes += 12 * (3 * width + half) + 8071 + rings(1, quarter, slices);
    if (level <= 3)
        bytes += rings(3, quarter, slices);
    if (level <= 2)
        bytes += rings(3, half, 2 * slices);
    if (level <= 1)
        bytes += rings(3, width, 4 * slices);
    return bytes;
}

uint32_t estimateWorkMemory(const DecoderParam& param, int profile)
{
    const uint32_t rows = greenRowsPerStripe(param, profile);
    // A full decode of single Bayer is counted in line groups with 4 to spare, any other decode in
    // slices for its lines.
    const uint32_t slices = param.scale == 0 && isSingleBayerProfile(profile)
                                ? std::min(kMaxSlicesPerBatch, rows / kRowsPerGroup + 4)
                                : slicesFor(rows, param.scale);
    return estimateWorkMemory(param.width, param.scale, slices);
}

/// The header that every frame of a ZELT clip must agree with.
PictureHeader makeTemplateHeader(const CodedType& coded, const DecoderParam& param)
{
    // This type's size comes from the clip, where others have a fixed coded size. The header
    // states half the mosaic's height, hence the division.
    const bool sizedByClip = coded.type == YT41_ZELT_BITSTREAM;
    // Sampling left out of the list is zero, which is `Whole`: green has two sub-images, red and
    // blue one each, 4 in all as in any single-Bayer frame.
    return {.version = kZeltVersion1,
            .width = sizedByClip ? param.fullWidth : coded.width,
            .height = sizedByClip ? param.fullHeight / 2 : coded.height,
            .depth = kSampleDepth,
            .componentCount = kColourCount,
            .levelCount = kWaveletLevels,
            .sampling = {Sampling::SideBySide}};
}

ZeltDecoderInit makeZeltInit(const CodedType& coded, const DecoderParam& param)
{
    return {param.threads, param.scale, makeTemplateHeader(coded, param), greenRowsPerStripe(param, coded.profile)};
}

RawDecoderInit makeRawInit(const DecoderParam& param, int profile, const PlaneDesc& source)
{
    using enum Sampling;
    const bool doubleBayer = profile == kKA9Profile;
    // The sampling is in coding order, green first. Double Bayer adds up to 8 sub-images, the
    // others to 4, the same counts that `checkHeader` asks of a full decode.
    RawDecoderInit init{.threads = param.threads,
                        .decodeLevel = param.scale,
                        .width = source.width,
                        .height = doubleBayer ? source.height : source.height / 2,
                        .sampling = doubleBayer ? PerColour<Sampling>{TwoByTwo, SideBySide, SideBySide}
                                                : PerColour<Sampling>{SideBySide, Whole, Whole},
                        .widenHighFrameRate = profile == kWidenedHfrProfile};
    // A stripe taller than the frame is the whole frame, which one call decodes with a slice to spare. Counting
    // slices beyond it would refuse the tall stripes that a device starts from (or that the process mode makes), though
    // no call could fill them.
    const uint32_t frameSlices = frameSliceCount(subImageRect(init.width, init.height, init.sampling[kGreen]));
    init.slicesPerCall = std::min(slicesFor(param.linesPerCall, param.scale), frameSlices + 1);
    return init;
}

/// RAW pictures have no margins: they must be as large as the planes.
bool canDeliver(const RawDecoderInit& init, const VideoBufferDesc& output)
{
    const std::optional<PerColour<Rect>> images = describeImages(init);
    // Walks the images in coding order beside `kPlaneOf`, so that green is compared with plane 1,
    // red with 0 and blue with 2. `std::cmp_equal` compares by value whatever the signedness, so a
    // negative size could not pass for a large one.
    return images && std::ranges::equal(*images, kPlaneOf, [&](const Rect& image, uint32_t plane) {
               return std::cmp_equal(image.width(), output.plane[plane].width) &&
                      std::cmp_equal(image.height(), output.plane[plane].height);
           });
}

/// In a mosaic green has two columns to each of red and blue. An odd margin would part it from them, and would swap
/// the greens of the upper and the lower row.
DecodedSize decodedSize(const ZeltDecoderInit& init, uint32_t colour)
{
    // Green of 4096 columns beside red of 2048 moves in steps of 2; red and blue move in steps of
    // 1. Needs the image sizes filled in, with a red width above 0.
    return {init.width[colour], init.height[colour], init.width[colour] / init.width[kRed]};
}

// Takes a copy because `describeImages` completes it with the image sizes that the lines below
// read.
bool canDeliver(ZeltDecoderInit init, const VideoBufferDesc& output)
{
    if (describeImages(init) != ZeltResult::Ok)
        return false;
    for (uint32_t colour = 0; colour < kColourCount; ++colour) {
        if (!PlaneMargins::fits(output.plane[kPlaneOf[colour]], decodedSize(init, colour)))
            return false;
    }
    // Below the top margin, the first stripe must have room for a line group.
    const uint32_t top = (output.plane[kPlaneOf[kGreen]].height - init.height[kGreen]) / 2;
    // A line group shrinks with each level that is dropped, so a reduced decode gets by with a
    // shorter stripe.
    return init.maxRowsPerCall >= top + (kRowsPerGroup >> levelsDropped(init.decodeLevel));
}

// After a successful `initialize` either `raw_` is set or `margins_` has three entries, never
// both. `process` tells the kind of clip by these, so they must be filled and cleared together
// with the decoders that they stand for.
class QMTCDecoder final : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override;
    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override;
    ModuleStatus setParam(const void* moduleParam) override;
    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override;
    ModuleStatus uninitialize() override;

private:
    /// What a call of a decoder came to.
    enum class Stripe { More, Last, Invalid };

    bool createDecoders(const DecoderParam& param, const VideoBufferDesc& output);
    ModuleStatus failInvalidParameters() { return fail(ModuleStatus::InvalidParameter, "Invalid decode parameters."); }

    ModuleStatus startFrame(const IVideoBuffer& src);
    HeaderFault checkHeader(const PictureHeader& header) const;
    Stripe decodeRawStripe(IVideoBuffer& dst);
    Stripe decodeZeltStripe(ZeltDecoder& decoder, IVideoBuffer& dst);
    void passOn(IVideoBuffer& dst, uint32_t colour, uint32_t rows);
    ModuleStatus endFrame(IVideoBuffer& dst, ModuleStatus status);

    int profile_ = kUnknownProfile;
    uint32_t level_ = 0;
    uint32_t stripeRows_ = 0; ///< Of green.
    PlaneDesc source_;        ///< Has the stored size of the frames.
    PerColour<Gain> gain_{};

    // A RAW clip has the first decoder, a ZELT clip the others: its frames may be of either version.
    std::unique_ptr<WaveletDecoderCore> raw_;
    talvo_qmtc3_dec::QMTCDecoder zeltVersion1_;
    talvo_qmtc3x_dec::QMTCDecoder zeltVersion2_;
    std::vector<PlaneMargins> margins_; ///< By colour.

    // Points into the source buffer and owns nothing.
    ByteView frame_;
    uint32_t version_ = 0;
    // Rows of the current frame already handed over, by colour in coding order. They give the
    // offset of the next stripe.
    PerColour<uint32_t> rowsDelivered_{};
};

ModuleStatus QMTCDecoder::getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info)
{
    if (!common || !moduleParam || !info)
        return failInvalidParameters();
    const auto& param = *static_cast<const DecoderParam*>(moduleParam);
    const int profile = getDecoderProfile(param.bitstreamType, param.hfrSelect);
    // Has to precede the use of `findCodedType` below, whose result is dereferenced without a
    // check.
    if (profile == kUnknownProfile)
        return fail(ModuleStatus::InvalidState, "Unknown bitstream type");
    // 2K profiles stop at level 3, the others at level 4.
    if (param.scale > (is2KProfile(profile) ? kMaxDecodeLevel - 1 : kMaxDecodeLevel))
        return fail(ModuleStatus::InvalidParameter, "Invalid decode parameters (SCALE_FACTOR %d)",
                    static_cast<int>(param.scale));
    const std::optional<VideoBufferDesc> desc = describeOutput(param, profile);
    if (!desc)
        return failInvalidParameters();
    const CodedType& coded = *findCodedType(param.bitstreamType);
    if (!(coded.isRaw() ? canDeliver(makeRawInit(param, profile, common->srcDesc.plane[0]), *desc)
                        : canDeliver(makeZeltInit(coded, param), *desc)))
        return failInvalidParameters();

    // Written only after the last check, so a failure leaves `info` as it was.
    info->desc = *desc;
    info->heldInputBuffers = 0;
    info->hostBytes = estimateWorkMemory(param, profile);
    info->deviceBytes = 0;
    return ModuleStatus::Ok;
}

ModuleStatus QMTCDecoder::initialize(const CommonParam* common, const void* moduleParam)
{
    if (state_ != ModuleState::Uninitialized)
        return ModuleStatus::InvalidState;
    ModuleOutputInfo info;
    // Also rejects null pointers, so the lines after it can dereference both arguments.
    TALVO_PLEXA_TRY(getOutputInfo(common, moduleParam, &info));

    const auto& param = *static_cast<const DecoderParam*>(moduleParam);
    profile_ = getDecoderProfile(param.bitstreamType, param.hfrSelect);
    level_ = param.scale;
    stripeRows_ = greenRowsPerStripe(param, profile_);
    source_ = common->srcDesc.plane[0];

    // `uninitialize` also releases a half-built set, such as a version 1 decoder whose version 2
    // partner could not be made.
    if (!createDecoders(param, info.desc)) {
        uninitialize();
        return fail(ModuleStatus::OutOfMemory, "Insufficient memory");
    }
    state_ = ModuleState::Idle;
    // `moduleParam` is not null here, so this only takes over the gains and leaves the module
    // idle.
    return setParam(moduleParam);
}

/// The parameters are known to be good, so only memory or threads can be lacking.
bool QMTCDecoder::createDecoders(const DecoderParam& param, const VideoBufferDesc& output)
try {
    const CodedType& coded = *findCodedType(param.bitstreamType);
    if (coded.isRaw()) {
        raw_ = createWaveletDecoder(makeRawInit(param, profile_, source_));
        return raw_ != nullptr;
    }

    ZeltDecoderInit init = makeZeltInit(coded, param);
    if (zeltVersion1_.initialize(init) != ZeltResult::Ok || zeltVersion2_.initialize(init) != ZeltResult::Ok)
        return false;
    // Follows the decoders' initialisation, which completes `init` with the picture sizes. An
    // exception from here ends in the handler below and counts as lack of memory.
    for (uint32_t colour = 0; colour < kColourCount; ++colour)
        margins_.emplace_back(output.plane[kPlaneOf[colour]], decodedSize(init, colour));
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

// Does two jobs: null announces a new frame and rewinds to its first row, anything else replaces
// the gains and leaves the state alone.
ModuleStatus QMTCDecoder::setParam(const void* moduleParam)
{
    if (!moduleParam) {
        frame_ = {};
        rowsDelivered_ = {};
        state_ = ModuleState::Streaming;
        return ModuleStatus::Ok;
    }
    const auto& param = *static_cast<const DecoderParam*>(moduleParam);
    const auto black = static_cast<float>(param.blackLevel);
    // Reset first, so that parameters without valid gains do not keep the earlier ones.
    gain_ = {};
    // In coding order, green first, as the decoders expect.
    if (param.gainsValid)
        gain_ = {Gain{param.gainG, black}, Gain{param.gainR, black}, Gain{param.gainB, black}};
    return ModuleStatus::Ok;
}

// Each call delivers one stripe at most. The first call of a frame needs a source; while the
// module is draining, `src` is not looked at.
ModuleStatus QMTCDecoder::process(cl_command_queue, IVideoBuffer* src, IVideoBuffer* dst)
{
    const bool startsFrame = state_ == ModuleState::Streaming && src;
    if (!dst || !(startsFrame || state_ == ModuleState::Draining))
        return ModuleStatus::Unsupported;

    // Done before anything can fail, so that a failing call reports no data. After 540 rows the
    // offset is 540 lines of the plane.
    for (uint32_t colour = 0; colour < kColourCount; ++colour) {
        const uint32_t plane = kPlaneOf[colour];
        dst->setDataSize(plane, 0);
        dst->setDataOffset(plane, rowsDelivered_[colour] * dst->lineBytes(plane));
    }
    dst->setEndOfFrame(false);
    if (startsFrame) {
        if (const ModuleStatus status = startFrame(*src); status != ModuleStatus::Ok)
            return endFrame(*dst, status);
    }

    Stripe stripe = Stripe::Invalid;
    // The second test in each branch asks whether this clip has built that decoder. Without it, a
    // RAW frame in a ZELT clip would reach a null `raw_`.
    if (version_ == kRawVersion && raw_)
        stripe = decodeRawStripe(*dst);
    else if (version_ == kZeltVersion1 && !margins_.empty())
        stripe = decodeZeltStripe(zeltVersion1_, *dst);
    else if (version_ == kZeltVersion2 && !margins_.empty())
        stripe = decodeZeltStripe(zeltVersion2_, *dst);
    else
        return ModuleStatus::InvalidCodestream;

    if (stripe == Stripe::Invalid)
        return endFrame(*dst, fail(ModuleStatus::InvalidCodestream, "Invalid codestream."));
    // After any but the last stripe the module stays in `Draining`, and the next call goes on from
    // `rowsDelivered_`.
    return stripe == Stripe::Last ? endFrame(*dst, ModuleStatus::Ok) : ModuleStatus::Ok;
}

ModuleStatus QMTCDecoder::startFrame(const IVideoBuffer& src)
{
    // `PictureHeader::read` indexes 16 bytes without checking, so shorter data must be turned away
    // first.
    if (src.getDataSize(0) < PictureHeader::kBytes)
        return ModuleStatus::InvalidCodestream;
    frame_ = {src.hostData<const uint8_t>(0), src.getDataSize(0)};

    const PictureHeader header = PictureHeader::read(frame_);
    if (const HeaderFault fault = checkHeader(header); fault != HeaderFault::None)
        return fail(ModuleStatus::InvalidCodestream, "Invalid codestream. (Picture header %d)",
                    static_cast<int>(fault));
    version_ = header.version;
    // The RAW decoder takes the frame here, a ZELT decoder only along with its first stripe.
    if (raw_)
        raw_->startFrame(frame_);
    // Set only once the header is accepted; until then the caller's `endFrame` puts the module
    // back to idle.
    state_ = ModuleState::Draining;
    return ModuleStatus::Ok;
}

// Gives the first fault in the order of the checks, so reordering them changes the number in the
// error text.
HeaderFault QMTCDecoder::checkHeader(const PictureHeader& header) const
{
    if (header.version > kZeltVersion2)
        return HeaderFault::Version;
    if (header.width != source_.width)
        return HeaderFault::Width;
    // The header of a single-Bayer frame states half the mosaic's height: a stored height of 2160
    // admits 2160 and 1080.
    if (header.height != source_.height && header.height != source_.height / 2)
        return HeaderFault::Height;
    if (header.componentCount != kColourCount)
        return HeaderFault::ComponentCount;
    if (header.reservedBits != 0 || header.depth != kSampleDepth)
        return HeaderFault::Depth;
    // The sampling of a ZELT frame is left to its decoder, which was given a template header.
    if (header.version != kRawVersion)
        return HeaderFault::None;

    // A reduced decode reads only the first sub-image of each colour, which both mosaics have.
    const int count = header.sampleCount();
    if (level_ == 0 && count != (profile_ == kKA9Profile ? kDoubleBayerSubImages : kSingleBayerSubImages))
        return HeaderFault::SampleCount;
    if (count != kDoubleBayerSubImages && count != kSingleBayerSubImages)
        return HeaderFault::ReducedSampleCount;
    return HeaderFault::None;
}

QMTCDecoder::Stripe QMTCDecoder::decodeRawStripe(IVideoBuffer& dst)
{
    SliceBatch batch{.gain = gain_};
    for (uint32_t colour = 0; colour < kColourCount; ++colour)
        batch.output[colour] = dst.hostData<uint16_t>(kPlaneOf[colour]);

    const WaveletDecoderCore::Result result = raw_->decode(batch);
    // Leaves before `passOn`, so the planes keep the size of 0 that `process` gave them.
    if (result == WaveletDecoderCore::Result::InvalidCodestream)
        return Stripe::Invalid;
    // The decoder reports rows for each colour, and the counts may differ, so each plane advances
    // by its own.
    for (uint32_t colour = 0; colour < kColourCount; ++colour)
        passOn(dst, colour, batch.rowsProduced[colour]);
    return result == WaveletDecoderCore::Result::Complete ? Stripe::Last : Stripe::More;
}

QMTCDecoder::Stripe QMTCDecoder::decodeZeltStripe(ZeltDecoder& decoder, IVideoBuffer& dst)
{
    // All three planes have the same rows.
    const uint32_t height = dst.getPlaneHeight(kPlaneOf[kGreen]);
    const uint32_t firstRow = rowsDelivered_[kGreen];
    // The last stripe may be shorter: 1080 rows in stripes of 500 come as 500, 500 and 80.
    const uint32_t rows = std::min(stripeRows_, height - firstRow);

    // A stripe that lies wholly below the picture needs no decoding, as its rows come from what
    // `complete` has saved.
    if (firstRow < margins_[kGreen].bottom()) {
        // In the first stripe the picture starts below the top margin, which `complete` fills
        // afterwards.
        const uint32_t marginRows = firstRow == 0 ? margins_[kGreen].top() : 0;
        // Only the first stripe brings the frame; later ones pass an empty view.
        DecodeRecord record{.frame = firstRow == 0 ? frame_ : ByteView{}, .gain = gain_};
        for (uint32_t colour = 0; colour < kColourCount; ++colour) {
            const uint32_t plane = kPlaneOf[colour];
            // Counted in samples, while pitch and capacity below are in bytes.
            record.output[colour] =
                dst.hostData<uint16_t>(plane) + marginRows * dst.getPlaneWidth(plane) + margins_[colour].left();
            record.pitch[colour] = dst.lineBytes(plane);
            // Leaves out the rows skipped above: with 540 rows to a stripe and a top margin of 10,
            // the decoder may fill 530.
            record.capacity[colour] = (stripeRows_ - marginRows) * record.pitch[colour];
        }
        // Results that rank above `Ok` count as success too.
        if (decoder.decode(record) < ZeltResult::Ok)
            return Stripe::Invalid;
    }
    for (uint32_t colour = 0; colour < kColourCount; ++colour) {
        // Has to follow the decoding, whose rows it mirrors. It uses `firstRow`, read at the
        // start, because `passOn` moves `rowsDelivered_` on during this loop.
        margins_[colour].complete(dst.hostData<uint16_t>(kPlaneOf[colour]), firstRow, firstRow + rows);
        passOn(dst, colour, rows);
    }
    return firstRow + rows == height ? Stripe::Last : Stripe::More;
}

// To be called once per colour and stripe, as the next stripe's offset is the sum of these rows.
void QMTCDecoder::passOn(IVideoBuffer& dst, uint32_t colour, uint32_t rows)
{
    dst.setDataSize(kPlaneOf[colour], rows * dst.lineBytes(kPlaneOf[colour]));
    rowsDelivered_[colour] += rows;
}

// Every frame that ends here, well or badly, is flagged as ended and leaves the module idle, so
// another `setParam` with null must come before the next one. The status is handed through to let
// callers return it directly.
ModuleStatus QMTCDecoder::endFrame(IVideoBuffer& dst, ModuleStatus status)
{
    dst.setEndOfFrame(true);
    state_ = ModuleState::Idle;
    return status;
}

ModuleStatus QMTCDecoder::uninitialize()
{
    raw_.reset();
    zeltVersion1_.uninitialize();
    zeltVersion2_.uninitialize();
    // Needed before another `initialize`, which appends its margins: old entries would stay in
    // front and be used instead.
    margins_.clear();
    return ModuleBase::uninitialize();
}

} // namespace

// The class is local to this file, so other code obtains it through this function.
ModulePtr createQMTCDecoder()
{
    return makeModule<QMTCDecoder>();
}

} // namespace talvo_plexa
