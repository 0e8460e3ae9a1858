/*
 * Instantiates the filter templates over AvxLanes and exports them as function pointers, which
 * choose() can be handed on any processor because passing a pointer runs none of the code behind
 * it.
 */
#include "resize/cpu/filter_kernels_avx.h"

#include "resize/cpu/polyphase.h"

namespace talvo_plexa {

// Constants at namespace scope are private to their source file by default. The extern
// declarations in the included header are what lets others link to these.
const HorizontalKernel hpassDiv2Avx = hpass<AvxLanes, kHorizontal2to1>;
const HorizontalKernel hpass4to3Avx = hpass<AvxLanes, kHorizontal4to3>;
const HorizontalKernel hpass16to15FloatAvx = hpass<AvxLanes, kHorizontal16to15>;
const HorizontalKernel hpass32to15FloatAvx = hpass<AvxLanes, kHorizontal32to15>;
const HorizontalKernel hpass27to26Avx = hpass<AvxLanes, kHorizontal27to26>;
const HorizontalKernel hpass27to40Avx = hpass<AvxLanes, kHorizontal27to40>;
const VerticalKernel vpassDiv2Avx = vpass<AvxLanes, kVertical2to1>;
const VerticalKernel vpass4to3Avx = vpass<AvxLanes, kVertical4to3>;
const VerticalKernel vpass16to15Avx = vpass<AvxLanes, kVertical16to15>;
const VerticalKernel vpass32to15Avx = vpass<AvxLanes, kVertical32to15>;
const VerticalKernel vpass27to20Avx = vpass<AvxLanes, kVertical27to20>;
const NormalizeKernel normalizeU16LineAvx = normalize<AvxLanes>;

} // namespace talvo_plexa
