// What the fuzzers that take frames share: valid frames of their own making, and changes that leave most of a frame's
// offsets as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace talvo_plexa::test {

/// Enough for a wide frame of several strips or a tall one of several stripes. Larger ones only take longer.
constexpr uint32_t kMaxSamples = 2400;

/// Of any type that the encoder makes, mostly narrow, and of at most `kMaxSamples`.
std::vector<uint8_t> makeValidFrame(std::minstd_rand& random);

/// Changes the frame in `data`, which may grow to `maxSize`, as libFuzzer's own mutations do, and returns its new size.
size_t mutateFrame(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& random);

} // namespace talvo_plexa::test
