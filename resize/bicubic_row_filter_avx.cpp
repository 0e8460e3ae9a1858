// The bicubic's planes blended eight columns at a time: only to be entered on a processor with AVX.
#include "resize/bicubic_row_kernels.h"

namespace talvo_plexa {

template void BicubicRowFilter::run<InstructionSet::Avx>(const PlanarCubicRows<float>&,
                                                         const std::array<float, kCubicTaps>&,
                                                         const PerPlane<float*>&) const;
template void BicubicRowFilter::run<InstructionSet::Avx>(const PlanarCubicRows<uint16_t>&,
                                                         const std::array<float, kCubicTaps>&,
                                                         const PerPlane<float*>&) const;

} // namespace talvo_plexa
