/*
 * Builds the lifting tables for SSSE3, whose lanes differ from those of SSE2 in `preceding`, the
 * step that `synthesizePairs` uses to line up even samples.
 */
#include "decoder/wavelet/lifting_kernels.h"

namespace talvo_plexa {
namespace {

template <class Sample>
constexpr auto liftColumnsSsse3 = liftColumns<Ssse3Integers<Sample>>;
template <class Sample>
constexpr auto synthesizeRowSsse3 = synthesizeRow<Ssse3Integers<Sample>>;
template <class Sample>
constexpr auto liftGreenPairSsse3 = liftGreenPair<Ssse3Integers<Sample>>;

template <class Sample>
constexpr LiftingKernels<Sample> kKernels = {InstructionSet::Ssse3, liftColumnsSsse3<Sample>,
                                             synthesizeRowSsse3<Sample>, liftGreenPairSsse3<Sample>};

} // namespace

// Constant initialisation means that no SSSE3 code runs to fill these.
constinit const LiftingKernels<int16_t> kLifting16Ssse3 = kKernels<int16_t>;
constinit const LiftingKernels<int32_t> kLifting32Ssse3 = kKernels<int32_t>;

} // namespace talvo_plexa
