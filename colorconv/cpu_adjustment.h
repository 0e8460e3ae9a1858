#pragma once

#include "colorconv/cpu_line_engine.h"
#include "colorconv/kernels/line_kernel.h"
#include "colorconv/kernels/readers.h"
#include "colorconv/kernels/writers.h"

namespace talvo_plexa {

/// The adjustment kind on the CPU: eight input formats by ten output formats.
///
/// Each pair has a job, such as `lineRgbU16ToBgra8`, which calls the pair's kernel, `sseRgbU16ToBgra8`, which leaves
/// the remainder to `tailRgbU16ToBgra8`. The inputs of one plane have theirs under one name, `tailPackedToBgra8`.
class CpuAdjustment : public CpuLineEngine {
public:
    CpuAdjustment() : CpuLineEngine(kJobs, kMaxWorkers) {}

private:
    static constexpr uint32_t kMaxWorkers = 16;

    // clang-format off
#define PLANAR_INPUTS(X, Out) X(RgbF32, Out) X(RgbU16, Out) X(Yuv422U16, Out) X(Yuv422U16SemiPlanar, Out)
#define PACKED_INPUTS(X, Out) X(V210, Out) X(Ayuv16, Out) X(R10k, Out) X(Argb16, Out)
#define OUTPUTS_WITH_REMAINDER(X) X(RgbF32) X(RgbF16) X(RgbU16) X(Rgba8) X(Bgra8) X(BgraF32) X(Yuv444U16) X(Yuv422U16)
#define OUTPUTS_OF_WHOLE_GROUPS(X) X(R210) X(V210)

#define KERNEL_AND_JOB(In, Out, tail) \
    static constexpr auto sse##In##To##Out = lineKernel<In##Reader, Out##Writer, runStages, tail>; \
    static constexpr auto line##In##To##Out = lineJob<In##Reader, Out##Writer, sse##In##To##Out>;
#define PLANAR_PAIR(In, Out) \
    static constexpr auto tail##In##To##Out = tailKernel<In##Reader, Out##Writer>; \
    KERNEL_AND_JOB(In, Out, tail##In##To##Out)
#define PACKED_PAIR(In, Out) KERNEL_AND_JOB(In, Out, tailPackedTo##Out<In##Reader>)
#define PAIR_WITHOUT_TAIL(In, Out) KERNEL_AND_JOB(In, Out, nullptr)

#define PAIRS_WITH_TAIL(Out) \
    template <class Reader> \
    static constexpr auto tailPackedTo##Out = tailKernel<Reader, Out##Writer>; \
    PLANAR_INPUTS(PLANAR_PAIR, Out) PACKED_INPUTS(PACKED_PAIR, Out)
#define PAIRS_WITHOUT_TAIL(Out) PLANAR_INPUTS(PAIR_WITHOUT_TAIL, Out) PACKED_INPUTS(PAIR_WITHOUT_TAIL, Out)
    OUTPUTS_WITH_REMAINDER(PAIRS_WITH_TAIL)
    OUTPUTS_OF_WHOLE_GROUPS(PAIRS_WITHOUT_TAIL)

#define ENTRY(In, Out) {VideoFormat::In, VideoFormat::Out, line##In##To##Out},
#define ENTRIES(Out) PLANAR_INPUTS(ENTRY, Out) PACKED_INPUTS(ENTRY, Out)
    static constexpr LineJobEntry kJobs[] = {OUTPUTS_WITH_REMAINDER(ENTRIES) OUTPUTS_OF_WHOLE_GROUPS(ENTRIES)};
    // clang-format on
};

#undef PLANAR_INPUTS
#undef PACKED_INPUTS
#undef OUTPUTS_WITH_REMAINDER
#undef OUTPUTS_OF_WHOLE_GROUPS
#undef KERNEL_AND_JOB
#undef PLANAR_PAIR
#undef PACKED_PAIR
#undef PAIR_WITHOUT_TAIL
#undef PAIRS_WITH_TAIL
#undef PAIRS_WITHOUT_TAIL
#undef ENTRY
#undef ENTRIES

} // namespace talvo_plexa
