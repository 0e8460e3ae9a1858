/*
 * Reads the picture header at the start of a frame and classifies it without touching the coded
 * data. Both detection functions go through `groupOf`, which checks the pointer and the size
 * before it looks up tag and version; the type search then narrows the group by picture size.
 * `calcBitstreamSize` and `getHeaderMatrix` take no size, so their callers must provide the number
 * of bytes that the header names.
 */
#include "decoder/identification.h"

#include "decoder/decoder_profile.h"
#include "decoder/zelt/codestream.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace talvo_plexa {
namespace {

constexpr uint32_t kSuccess = 0, kFailure = 1;

/// Frames up to this width are a family's 2K type.
constexpr uint32_t kWidest2KFrame = 2080;

using OptionalGroup = std::optional<BITSTREAM_GROUP>;

struct Family {
    std::string_view tag;
    // Indexed by the header's version: RAW, ZELT 1, ZELT 2. An empty entry is a version that the
    // family does not have.
    std::array<OptionalGroup, kZeltVersion2 + 1> groupOfVersion;
};

constexpr std::nullopt_t kNone = std::nullopt;

constexpr Family kFamilies[] = {
    {"QDFa", {BITSTREAM_KB7_RAW, BITSTREAM_KB7_ZELT, BITSTREAM_KB7_ZELT}},
    {"QDFb", {BITSTREAM_KC3_RAW, BITSTREAM_KC3_ZELT, BITSTREAM_KC3_ZELT}},
    {"QDFc", {BITSTREAM_KD2, kNone, kNone}},
    {"QDFd", {kNone, BITSTREAM_GRELL, kNone}},
    {"QDFe", {BITSTREAM_MZ_RAW, BITSTREAM_MZ_ZELT, BITSTREAM_MZ_ZELT}},
    {"QDFf", {kNone, BITSTREAM_TM4, BITSTREAM_TM4}},
    {"QDFg", {kNone, BITSTREAM_WD, BITSTREAM_WD}},
    {"QDFh", {kNone, BITSTREAM_YT41, BITSTREAM_YT41}},
};

// Checks nothing: `frame` must have at least `count` readable bytes.
ByteView leadingBytes(const void* frame, size_t count)
{
    return {static_cast<const uint8_t*>(frame), count};
}

PictureHeader readHeader(const void* frame)
{
    return PictureHeader::read(leadingBytes(frame, PictureHeader::kBytes));
}

/// KA9 frames carry no tag; their layout tells them.
OptionalGroup untaggedGroup(const PictureHeader& header)
{
    if (header.version != kRawVersion || header.componentCount != kColourCount)
        return kNone;
    // Double Bayer has 4 + 2 + 2 sub-images, single Bayer 2 + 1 + 1.
    switch (header.sampleCount()) {
    case kDoubleBayerSubImages: return BITSTREAM_KA9;
    case kSingleBayerSubImages: return BITSTREAM_KA9_HFR;
    default: return kNone;
    }
}

OptionalGroup groupOf(const void* frame, uint32_t size)
{
    if (!frame || size < PictureHeader::kBytes)
        return kNone;
    const PictureHeader header = readHeader(frame);
    // The version field has four bits and can hold up to 15, so this also keeps the index into
    // `groupOfVersion` in range.
    if (header.version > kZeltVersion2)
        return kNone;
    // A known tag settles the matter: a version that its family lacks fails here and is not tried
    // as an untagged frame.
    for (const Family& family : kFamilies) {
        if (std::ranges::equal(family.tag, header.tag))
            return family.groupOfVersion[header.version];
    }
    return untaggedGroup(header);
}

bool sizeMatches(const CodedType& coded, const PictureHeader& header)
{
    // Some groups take a frame of any size, some only the exact coded size; for the others the
    // width need only fall on the same side of the 2K limit as the profile.
    switch (coded.group) {
    case BITSTREAM_KA9:
    case BITSTREAM_KA9_HFR:
    case BITSTREAM_YT41: return true;
    case BITSTREAM_MZ_RAW:
    case BITSTREAM_MZ_ZELT:
    case BITSTREAM_TM4:
    case BITSTREAM_WD: return header.width == coded.width && header.height == coded.height;
    default: return (header.width <= kWidest2KFrame) == is2KProfile(coded.profile);
    }
}

} // namespace

uint32_t detectBitstreamGroup(const void* frame, uint32_t size, uint32_t* group)
{
    const OptionalGroup found = groupOf(frame, size);
    if (!found)
        return kFailure;
    *group = *found;
    return kSuccess;
}

uint32_t detectBitstreamType(const void* frame, uint32_t size, uint32_t* type)
{
    const OptionalGroup group = groupOf(frame, size);
    for (const CodedType& coded : codedTypes()) {
        // An empty `group` equals no coded group, so the header is read only after `groupOf` has
        // found the frame long enough.
        if (coded.group == group && sizeMatches(coded, readHeader(frame))) {
            *type = coded.type;
            return kSuccess;
        }
    }
    return kFailure;
}

uint32_t calcBitstreamSize(const void* frame, uint32_t decodeLevel, uint32_t* bytes)
{
    *bytes = 0;
    const uint32_t version = readHeader(frame).version;
    if ((version != kZeltVersion1 && version != kZeltVersion2) || decodeLevel > kMaxDecodeLevel)
        return kFailure;

    // Layer records with extensions reach beyond the bytes that the caller has provided.
    const std::optional<LayerTable> table = parseLayerRecords(leadingBytes(frame, kLayerTableEndBytes));
    if (!table)
        return kFailure;
    *bytes = static_cast<uint32_t>(table->layerEnd[kMaxDecodeLevel - decodeLevel]);
    return kSuccess;
}

void getHeaderMatrix(const void* frame, float matrix[9])
{
    constexpr size_t kFirstTerm = 36;
    constexpr float kTermScale = 1024;

    std::array<float, 9> rows = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (readHeader(frame).version != kRawVersion) {
        std::array<float, 6> terms;
        for (size_t i = 0; i < terms.size(); ++i) {
            // Six terms of two bytes from offset 36 end at byte 48, which is `kHeaderMatrixBytes`.
            const uint32_t term = readBigEndian(leadingBytes(frame, kHeaderMatrixBytes), kFirstTerm + 2 * i, 2);
            // The cast restores the sign: 0xFC00 is -1024 and gives -1.0.
            terms[i] = static_cast<int16_t>(term) / kTermScale;
        }
        // Subtracting from 0 keeps a zero term positive, so that no terms give the identity bit for bit.
        const auto [a, b, c, d, e, f] = terms;
        // Only the off-diagonal terms are stored. Each diagonal term makes up for the two beside
        // it, so that every row adds up to 1 and equal red, green and blue stay equal.
        rows = {1 + a + b, 0 - a, 0 - b, 0 - c, 1 + c + d, 0 - d, 0 - e, 0 - f, 1 + e + f};
    }
    std::ranges::copy(rows, matrix);
}

} // namespace talvo_plexa
