// The resize kernels that are only to be entered on a processor with AVX.
#pragma once

#include "resize/cpu/filter_kernels.h"

namespace talvo_plexa {

extern const HorizontalKernel hpassDiv2Avx, hpass4to3Avx, hpass16to15FloatAvx, hpass32to15FloatAvx, hpass27to26Avx,
    hpass27to40Avx;
extern const VerticalKernel vpassDiv2Avx, vpass4to3Avx, vpass16to15Avx, vpass32to15Avx, vpass27to20Avx;
extern const NormalizeKernel normalizeU16LineAvx;

} // namespace talvo_plexa
