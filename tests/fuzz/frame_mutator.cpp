#include "tests/fuzz/frame_mutator.h"

#include "tests/encoder/encoder.h"

#include <algorithm>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace talvo_plexa::test {

std::vector<uint8_t> makeValidFrame(std::minstd_rand& random)
{
    constexpr uint32_t kTypes[] = {KA9RAW_BITSTREAM, KB7RAW_BITSTREAM, YT41_ZELT_BITSTREAM, YT41_ZELT_BITSTREAM};
    const auto below = [&](uint32_t limit) { return static_cast<uint32_t>(random() % limit); };

    // Mostly narrow, since those are quick.
    const uint32_t width = 2 + 2 * below(below(8) == 0 ? 132 : 24);
    const uint32_t height = 16 + 2 * below(std::clamp(kMaxSamples / (2 * width + 2), 9u, 40u) - 8);
    const FrameFormat format{kTypes[below(4)], width, height, 1 + below(2)};
    return (below(2) ? encodeNoisy(format) : encodePatchwork(format, below(1000))).bytes;
}

size_t mutateFrame(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& random)
{
    // A byte more or less breaks every offset behind it, so most changes stay within a window and keep the size.
    if (size > 0 && random() % 8 != 0) {
        const size_t first = random() % size, window = std::min<size_t>(size - first, 1 + random() % 32);
        LLVMFuzzerMutate(data + first, window, window);
        return size;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

} // namespace talvo_plexa::test
