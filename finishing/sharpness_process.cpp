/*
 * Lays out the padded float planes that the sharpness passes share, and picks the instruction set
 * those passes run in.
 */
#include "finishing/sharpness_process.h"

#include "pipeline/arithmetic.h"
#include "pipeline/cpu_features.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

constexpr uint32_t kAvxWidth = 2 * SseLanes::kWidth;

} // namespace

bool SharpnessPlane::allocate(uint32_t width, uint32_t height, uint32_t marginY)
{
    width_ = width;
    stride_ = roundUp(ptrdiff_t{width} + 2 * kMarginX, kAvxWidth);
    if (!data_.allocate((uint64_t{height} + 2 * marginY) * stride_))
        return false;
    // Skips the upper and left margins, so that row(0) is the first picture row and row(-marginY)
    // the first allocated one.
    origin_ = data_.data() + marginY * stride_ + kMarginX;
    return true;
}

void SharpnessPlane::padRow(int y) const
{
    float* samples = row(y);
    std::fill_n(samples - kMarginX, kMarginX, samples[0]);
    std::fill_n(samples + width_, kMarginX, samples[width_ - 1]);
}

// Out of line, so that no copy of them is compiled for AVX.
Process::Process() = default;
Process::~Process() = default;

std::unique_ptr<Process> createProcess(uint32_t width)
{
    const InstructionSet best = bestInstructionSet();
    // Tried from the widest down, so that a picture too narrow for AVX can still get the SSE form.
    if (best >= InstructionSet::Avx && width >= kAvxWidth)
        return std::make_unique<ProcessAVX>();
    if (best >= InstructionSet::Sse2 && width >= SseLanes::kWidth)
        return std::make_unique<ProcessSSE>();
    return std::make_unique<ProcessScalar>();
}

} // namespace talvo_plexa
