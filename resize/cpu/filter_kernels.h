// The kernels of one resize family in one instruction set, and the memory that they need.
#pragma once

#include "pipeline/cpu_features.h"
#include "resize/resize_pattern.h"

namespace talvo_plexa {

/// The horizontal kernels give each vector lane a filter group, and so work in blocks of this many groups.
constexpr int kBlockGroups = 8;

/// Filters `groups` groups, in whole blocks, of a line that starts with the sample under the first tap. The three
/// arrays have the lengths given below. Meanwhile it has the samples at `nextLine` brought into the cache.
using HorizontalKernel = void (*)(const float* line, float* dst, int groups, float* scratch, const void* nextLine);

/// Makes `width` samples, a multiple of 8, of a row of that phase from the lines under its taps.
using VerticalKernel = void (*)(const float* const* lines, int phase, float* dst, int width);

using NormalizeKernel = void (*)(const uint16_t* src, float* dst, int count, float black, float invRange);

struct FilterKernels {
    InstructionSet instructionSet;
    HorizontalKernel hpass; ///< Null when the family leaves the columns as they are.
    VerticalKernel vpass;
    NormalizeKernel normalize;
};

/// In the widest instruction set that the processor has.
FilterKernels chooseFilterKernels(ResizeFamily family);

/// Floats in a line of `samples` with at least a block of slack. It is an odd number of cache lines, so that lines that
/// follow each other in memory do not compete for one cache set.
[[gnu::always_inline]] constexpr int getPaddedLength(int samples)
{
    constexpr int kCacheLineFloats = 16;
    return (ceilDiv(samples + kBlockGroups, kCacheLineFloats) | 1) * kCacheLineFloats;
}

constexpr int getHorizontalInputLength(const FilterTable& filter, int groups)
{
    return (groups + kBlockGroups) * filter.inputs;
}

constexpr int getHorizontalScratchLength(const FilterTable& filter, int groups)
{
    return (roundUp(filter.inputs + filter.taps, 4) + roundUp(filter.outputs, 4)) * getPaddedLength(groups);
}

} // namespace talvo_plexa
