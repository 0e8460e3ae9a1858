/*
 * Builds the ZELT output tables over SSSE3 lanes, for rows of either sample width, in the order
 * green, green pairs, single green.
 */
#include "decoder/wavelet/output_kernels.h"

namespace talvo_plexa {
namespace {

template <class Sample>
constexpr ZeltOutputKernels<Sample> makeKernels()
{
    using Output = ZeltOutput<Ssse3Integers<int16_t>, Sample>;
    constexpr auto outputDiffLineSsse3 = Output::outputDiffLine, outputDiffLineGainSsse3 = Output::outputDiffLineGain;
    return {InstructionSet::Ssse3,
            {Output::outputLine, Output::outputLineGain},
            {outputDiffLineSsse3, outputDiffLineGainSsse3},
            {Output::outputDiffLineAligned, Output::outputDiffLineAlignedGain}};
}

} // namespace

// Only constants are stored here, so filling the tables executes nothing from this instruction
// set.
constinit const ZeltOutputKernels<int16_t> kZeltOutput16Ssse3 = makeKernels<int16_t>();
constinit const ZeltOutputKernels<int32_t> kZeltOutput32Ssse3 = makeKernels<int32_t>();

} // namespace talvo_plexa
