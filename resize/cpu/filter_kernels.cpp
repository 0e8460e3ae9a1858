/*
 * Instantiates the filter templates for scalar and SSE code and picks, for a resize family, the
 * kernels that suit the processor. chooseFilterKernels() asks for a horizontal and a vertical
 * kernel by family, and choose() settles the instruction set for both in the same way, taking the
 * AVX forms from their own header.
 */
#include "resize/cpu/filter_kernels.h"

#include "resize/cpu/filter_kernels_avx.h"
#include "resize/cpu/polyphase.h"

namespace talvo_plexa {
namespace {

using enum ResizeFamily;

// The scalar forms need not match the vector ones to the last bit: they follow a phase's
// scalarOrder, and sum in double where the table has exact weights.
constexpr auto hpassDiv2 = hpass<ScalarLanes, kHorizontal2to1>;
constexpr auto hpass4to3 = hpass<ScalarLanes, kHorizontal4to3>;
constexpr auto hpass16to15Float = hpass<ScalarLanes, kHorizontal16to15>;
constexpr auto hpass32to15Float = hpass<ScalarLanes, kHorizontal32to15>;
constexpr auto hpass27to26 = hpass<ScalarLanes, kHorizontal27to26>;
constexpr auto hpass27to40 = hpass<ScalarLanes, kHorizontal27to40>;
constexpr auto vpassDiv2 = vpass<ScalarLanes, kVertical2to1>;
constexpr auto vpass4to3 = vpass<ScalarLanes, kVertical4to3>;
constexpr auto vpass16to15Partial = vpass<ScalarLanes, kVertical16to15>;
constexpr auto vpass32to15Partial = vpass<ScalarLanes, kVertical32to15>;
constexpr auto vpass27to20Partial = vpass<ScalarLanes, kVertical27to20>;
constexpr auto normalizeU16Line = normalize<ScalarLanes>;

constexpr auto hpassDiv2Sse = hpass<SseLanes, kHorizontal2to1>;
constexpr auto hpass4to3Sse = hpass<SseLanes, kHorizontal4to3>;
constexpr auto hpass16to15FloatSse = hpass<SseLanes, kHorizontal16to15>;
constexpr auto hpass32to15FloatSse = hpass<SseLanes, kHorizontal32to15>;
constexpr auto hpass27to26Sse = hpass<SseLanes, kHorizontal27to26>;
constexpr auto hpass27to40Sse = hpass<SseLanes, kHorizontal27to40>;
constexpr auto vpassDiv2Sse = vpass<SseLanes, kVertical2to1>;
constexpr auto vpass4to3Sse = vpass<SseLanes, kVertical4to3>;
constexpr auto vpass16to15Sse = vpass<SseLanes, kVertical16to15>;
constexpr auto vpass32to15Sse = vpass<SseLanes, kVertical32to15>;
constexpr auto vpass27to20Sse = vpass<SseLanes, kVertical27to20>;
constexpr auto normalizeU16LineSse = normalize<SseLanes>;

// Relies on InstructionSet being ordered from narrow to wide. A processor beyond Avx still gets
// the AVX form, and one between Sse2 and Avx gets the SSE form.
template <class Form>
Form choose(Form scalar, Form sse, Form avx)
{
    const InstructionSet best = bestInstructionSet();
    if (best >= InstructionSet::Avx)
        return avx;
    return best >= InstructionSet::Sse2 ? sse : scalar;
}

HorizontalKernel chooseHorizontal(ResizeFamily family)
{
    switch (family) {
    case Half: return choose(hpassDiv2, hpassDiv2Sse, hpassDiv2Avx);
    case FourToThree: return choose(hpass4to3, hpass4to3Sse, hpass4to3Avx);
    case SixteenToFifteen: return choose(hpass16to15Float, hpass16to15FloatSse, hpass16to15FloatAvx);
    case ThirtyTwoToFifteen: return choose(hpass32to15Float, hpass32to15FloatSse, hpass32to15FloatAvx);
    case Dsq130: return choose(hpass27to26, hpass27to26Sse, hpass27to26Avx);
    case Dsq200: return choose(hpass27to40, hpass27to40Sse, hpass27to40Avx);
    // HalfVertical ends here, so a caller has to test hpass before calling it.
    default: return nullptr;
    }
}

VerticalKernel chooseVertical(ResizeFamily family)
{
    switch (family) {
    // These two share their vertical filter and differ in the horizontal one, which HalfVertical
    // lacks.
    case HalfVertical:
    case Half: return choose(vpassDiv2, vpassDiv2Sse, vpassDiv2Avx);
    case FourToThree: return choose(vpass4to3, vpass4to3Sse, vpass4to3Avx);
    case SixteenToFifteen: return choose(vpass16to15Partial, vpass16to15Sse, vpass16to15Avx);
    case ThirtyTwoToFifteen: return choose(vpass32to15Partial, vpass32to15Sse, vpass32to15Avx);
    // Dsq130 and Dsq200 differ only in their columns and both come here. So does a family without
    // a case above, so a new one with another vertical ratio needs its own.
    default: return choose(vpass27to20Partial, vpass27to20Sse, vpass27to20Avx);
    }
}

} // namespace

FilterKernels chooseFilterKernels(ResizeFamily family)
{
    // Passing the sets themselves through choose() makes the reported one that of the kernels,
    // which can be narrower than the processor's best.
    return {choose(InstructionSet::Scalar, InstructionSet::Sse2, InstructionSet::Avx), chooseHorizontal(family),
            chooseVertical(family), choose(normalizeU16Line, normalizeU16LineSse, normalizeU16LineAvx)};
}

} // namespace talvo_plexa
