/*
 * Instantiates the lifting kernels over scalar and SSE2 lanes and gathers them in one table per
 * sample width and instruction set. `select` offers those tables, with the SSSE3 ones defined
 * elsewhere, to `widestKernels` and hands on its choice. Callers then go through the function
 * pointers and need not know which lanes run.
 */
#include "decoder/wavelet/lifting.h"

#include "decoder/wavelet/lifting_kernels.h"
#include "decoder/wavelet/widest_kernels.h"

namespace talvo_plexa {
namespace {

template <class Lanes>
constexpr LiftingKernels<int16_t> lifting16(InstructionSet set)
{
    // `vertical` and `greenPair` have one type, so swapping the first and third kernels here would
    // still compile and would lift rows wrongly.
    return {set, liftColumns<Lanes>, synthesizeRow<Lanes>, liftGreenPair<Lanes>};
}

constexpr auto kLifting16 = lifting16<ScalarIntegers<int16_t>>(InstructionSet::Scalar);
constexpr auto kLifting16Sse = lifting16<Sse2Integers<int16_t>>(InstructionSet::Sse2);

constexpr auto inverseLift53Vertical = liftColumns<ScalarIntegers<int32_t>>;
constexpr auto inverseLift53 = synthesizeRow<ScalarIntegers<int32_t>>;
constexpr LiftingKernels<int32_t> kLifting32 = {InstructionSet::Scalar, inverseLift53Vertical, inverseLift53,
                                                liftGreenPair<ScalarIntegers<int32_t>>};

constexpr auto inverseLift53VerticalSse = liftColumns<Sse2Integers<int32_t>>;
constexpr auto inverseLift53HorizontalSse = synthesizeRow<Sse2Integers<int32_t>>;
constexpr LiftingKernels<int32_t> kLifting32Sse = {InstructionSet::Sse2, inverseLift53VerticalSse,
                                                   inverseLift53HorizontalSse, liftGreenPair<Sse2Integers<int32_t>>};

} // namespace

template <>
const LiftingKernels<int16_t>& LiftingKernels<int16_t>::select()
{
    return widestKernels({&kLifting16, &kLifting16Sse, &kLifting16Ssse3});
}

template <>
const LiftingKernels<int32_t>& LiftingKernels<int32_t>::select()
{
    return widestKernels({&kLifting32, &kLifting32Sse, &kLifting32Ssse3});
}

} // namespace talvo_plexa
