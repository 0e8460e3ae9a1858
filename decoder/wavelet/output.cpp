/*
 * Gathers the scalar and SSE2 output kernels in tables and lets `widestKernels` choose between
 * them and one for a later instruction set, SSE4.1 for RAW and SSSE3 for ZELT.
 */
#include "decoder/wavelet/output.h"

#include "decoder/wavelet/output_kernels.h"
#include "decoder/wavelet/widest_kernels.h"

namespace talvo_plexa {
namespace {

constexpr RawOutputKernels kRawOutput = {InstructionSet::Scalar, storeLine16<ScalarIntegers<int16_t>>};
constexpr RawOutputKernels kRawOutputSse = {InstructionSet::Sse2, storeLine16<Sse2Integers<int16_t>>};

// The lanes are 16 bits wide whatever `Sample` is, since the output is; `Sample` only says how the
// rows are loaded.
template <class Sample>
constexpr auto kZeltOutput = ZeltOutput<ScalarIntegers<int16_t>, Sample>::kernels(InstructionSet::Scalar);
template <class Sample>
constexpr auto kZeltOutputSse = ZeltOutput<Sse2Integers<int16_t>, Sample>::kernels(InstructionSet::Sse2);

} // namespace

const RawOutputKernels& RawOutputKernels::select()
{
    return widestKernels({&kRawOutput, &kRawOutputSse, &kRawOutputSse41});
}

template <>
const ZeltOutputKernels<int16_t>& ZeltOutputKernels<int16_t>::select()
{
    return widestKernels({&kZeltOutput<int16_t>, &kZeltOutputSse<int16_t>, &kZeltOutput16Ssse3});
}

template <>
const ZeltOutputKernels<int32_t>& ZeltOutputKernels<int32_t>::select()
{
    return widestKernels({&kZeltOutput<int32_t>, &kZeltOutputSse<int32_t>, &kZeltOutput32Ssse3});
}

} // namespace talvo_plexa
