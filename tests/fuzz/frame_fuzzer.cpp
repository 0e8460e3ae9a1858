// Identifies and decodes arbitrary frames, of all codestream versions, and compares two back ends.
//
// A frame chooses its own test: the decoder is set up for the size and layout in its picture header, and bytes 5 to 7,
// which no decoder reads, give the decode level, the back end and the other parameters.
#include "decoder/identification.h"
#include "decoder/picture_header.h"
#include "tests/decoder/decoder_rig.h"
#include "tests/fuzz/frame_mutator.h"

#include <algorithm>
#include <cstdlib>

namespace talvo_plexa::test {
namespace {

void identify(ByteView frame)
{
    const auto size = static_cast<uint32_t>(frame.size());
    uint32_t group = 0, type = 0, bytes = 0;
    float matrix[9];
    if (detectBitstreamType(frame.data(), size, &type) < detectBitstreamGroup(frame.data(), size, &group))
        std::abort();
    if (size >= kHeaderMatrixBytes)
        getHeaderMatrix(frame.data(), matrix);
    if (size >= kLayerTableEndBytes)
        calcBitstreamSize(frame.data(), frame[5] % 8, &bytes);
}

DecoderParam chooseParam(const PictureHeader& header, ByteView frame)
{
    const bool isRaw = header.version == kRawVersion;
    const bool isDoubleBayer = isRaw && header.sampleCount() == kDoubleBayerSubImages;
    const uint32_t rawType = isDoubleBayer ? KA9RAW_BITSTREAM : frame[6] & 1 ? KA9RAW_BITSTREAM_HFR : KB7RAW_BITSTREAM;
    const FrameFormat format{isRaw ? rawType : YT41_ZELT_BITSTREAM, header.width,
                             header.height * (isDoubleBayer ? 1 : 2)};

    const uint32_t level = frame[5] % 5, margin = isRaw ? 0 : frame[7] % 8;
    DecoderParam param = decoderParam(format, level, ceilDiv(format.width, 1 << level) + margin,
                                      ceilDiv(format.height, 1 << level) + margin);
    param.hfrSelect = frame[6] & 2;
    param.threads = frame[6] % 64 == 63 ? 3 : 1;
    param.linesPerCall = 16 << (frame[6] >> 6);
    param.gainsValid = frame[7] & 8;
    param.gainR = static_cast<float>(frame[7]) * 1e-2f;
    param.gainB = static_cast<float>(frame[7]) * 1e30f;
    return param;
}

void decode(ByteView frame)
{
    const PictureHeader header = PictureHeader::read(frame);
    if ((header.width + 1) * (header.height + 1ull) > kMaxSamples)
        return;
    const DecoderParam param = chooseParam(header, frame);

    const auto decodeWith = [&](InstructionSet widest) {
        const InstructionSetLimit limit(widest);
        std::pair<ModuleStatus, Picture> result;
        result.first = DecoderRig(param).decode(frame, result.second);
        return result;
    };
    constexpr InstructionSet kVectorSets[] = {InstructionSet::Sse2, InstructionSet::Ssse3, InstructionSet::Avx};
    if (decodeWith(InstructionSet::Scalar) != decodeWith(kVectorSets[frame[5] / 5 % 3]))
        std::abort();
}

} // namespace
} // namespace talvo_plexa::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    talvo_plexa::test::identify({data, size});
    if (size >= talvo_plexa::PictureHeader::kBytes)
        talvo_plexa::test::decode({data, size});
    return 0;
}

/// Starts from valid frames of its own making, at first and then now and again, so that no seeds have to be kept.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    std::minstd_rand random(seed);
    if (size < talvo_plexa::kLayerTableEndBytes ? random() % 2 == 0 : random() % 64 == 0) {
        std::vector<uint8_t> frame = talvo_plexa::test::makeValidFrame(random);
        // Which test it chooses.
        std::generate_n(frame.begin() + 5, 3, [&] { return random() % 256; });
        if (frame.size() <= maxSize)
            return std::ranges::copy(frame, data).out - data;
    }
    return talvo_plexa::test::mutateFrame(data, size, maxSize, random);
}
