// Hands arbitrary and damaged frames, and sound frames of other types and sizes, to chains that were set up for other
// frames. A chain may refuse such a frame or show what it can of it, but nothing of it may stay behind: the chain's own
// frame, developed next into the same planes, gives the same bytes as before.
//
// The first byte of an input chooses the chain, and the rest is the frame. With FUZZ_ON_DEVICE set in the
// environment, each chain is there a second time, on the OpenCL device; without, an input that chooses the device
// gets the chain on the CPU.

#include "decoder/identification.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"
#include "tests/fuzz/frame_mutator.h"
#include "tests/fuzz/require.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace talvo_plexa::test {
namespace {

struct Setup {
    DevelopRequest request;
    std::function<EncodedFrame()> frame;
};

/// Small, or reduced at standard quality, so that a run takes milliseconds; between them they hold every mosaic, both
/// kinds of ZELT frame, a cut, a resizer with a colour chain, and the decoder's own output.
std::vector<Setup> setups()
{
    DevelopRequest resized = developRequest(BITSTREAM_YT41, {128, 48, 120, 40}, OUTPUT_REZ_FREE);
    resized.control.debayer_quality = DEBAYER_HIGH_QUALITY;
    resized.resizer = {.output_width = 72, .output_height = 30};
    resized.color = cameraColor(COLOR_FORMAT_RGBA_U8);
    DevelopRequest cut = developRequest(BITSTREAM_YT41, {96, 160, 80, 136}, OUTPUT_REZ_HALF);
    cut.control.output_format = OUTPUT_FORMAT_RGB_U16_PLANAR;
    return {
        {yt41Request(96, 64), [] { return encodeNoisy(yt41(96, 64)); }},
        {resized, [] { return encodePatchwork(yt41(128, 48, 2), 7); }},
        {cut, [] { return encodeNoisy(yt41(96, 160, 2)); }},
        {decoderOutputRequest(BITSTREAM_YT41, {64, 32, 64, 32}), [] { return encodeSteps(yt41(64, 32)); }},
        {developRequest(BITSTREAM_KB7_RAW, k2KSize, OUTPUT_REZ_EIGHTH),
         [] { return encodeFlat({KB7RAW_BITSTREAM_2K}, 3000, 2000, 1000); }},
        {developRequest(BITSTREAM_KA9, kKa9Size, OUTPUT_REZ_SIXTEENTH),
         [] { return encodeFlat({KA9RAW_BITSTREAM}, 1000, 2000, 3000); }},
    };
}

/// A chain with its own frame, and what that gave when the chain was new.
class Chain {
public:
    Chain(const DevelopRequest& request, std::span<const uint8_t> ownFrame)
        : host_(request), own_(ownFrame), output_(host_.blankOutput())
    {
        require(host_.run(own_, output_) == RESULT_OK, "the chain's own frame failed", host_.error());
        expected_ = output_;
    }

    void take(std::span<const uint8_t> frame)
    {
        host_.run(Picture(frame), output_);
        const int result = host_.run(own_, output_);
        require(result == RESULT_OK, "the chain's own frame failed after another", host_.error());
        require(output_ == expected_, "the chain's own frame changed after another", "");
    }

private:
    Developer host_;
    Picture own_, output_, expected_;
};

class Chains {
public:
    static Chains& get()
    {
        static Chains chains;
        return chains;
    }

    /// Set up when first asked for, so that a run that reproduces a finding sets up only its own.
    Chain& operator[](uint8_t choice)
    {
        const size_t setup = choice % setups_.size();
        const bool onDevice = mayUseDevice_ && choice / setups_.size() % 2 != 0;
        std::unique_ptr<Chain>& chain = chains_[setup][onDevice];
        if (!chain) {
            const DevelopRequest& request = setups_[setup].request;
            chain = std::make_unique<Chain>(onDevice ? request.onDevice() : request, ownFrame(choice));
        }
        return *chain;
    }

    const std::vector<uint8_t>& ownFrame(uint8_t choice)
    {
        std::optional<std::vector<uint8_t>>& frame = frames_[choice % setups_.size()];
        if (!frame)
            frame = setups_[choice % setups_.size()].frame().bytes;
        return *frame;
    }

private:
    Chains() : setups_(setups()), frames_(setups_.size()), chains_(setups_.size()) {}

    const bool mayUseDevice_ = std::getenv("FUZZ_ON_DEVICE");
    std::vector<Setup> setups_;
    std::vector<std::optional<std::vector<uint8_t>>> frames_;
    std::vector<std::array<std::unique_ptr<Chain>, 2>> chains_;
};

} // namespace
} // namespace talvo_plexa::test

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    talvo_plexa::test::installClLayer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using talvo_plexa::test::Chains;
    if (size == 0)
        return -1;
    Chains::get()[data[0]].take({data + 1, size - 1});
    return 0;
}

/// Starts from sound frames, the chains' own and small ones of every type, and hands them to any chain.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    using namespace talvo_plexa::test;
    std::minstd_rand random(seed);
    if (size <= talvo_plexa::kLayerTableEndBytes ? random() % 2 == 0 : random() % 64 == 0) {
        const std::vector<uint8_t> frame =
            random() % 2 ? Chains::get().ownFrame(static_cast<uint8_t>(random())) : makeValidFrame(random);
        if (1 + frame.size() <= maxSize) {
            data[0] = static_cast<uint8_t>(random());
            return std::ranges::copy(frame, data + 1).out - data;
        }
    }
    if (size == 0 || random() % 16 == 0) {
        data[0] = static_cast<uint8_t>(random());
        return std::max<size_t>(size, 1);
    }
    return 1 + mutateFrame(data + 1, size - 1, maxSize - 1, random);
}
