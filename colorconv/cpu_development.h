#pragma once

#include "colorconv/cpu_line_engine.h"
#include "colorconv/kernels/line_kernel.h"
#include "colorconv/kernels/readers.h"
#include "colorconv/kernels/writers.h"

namespace talvo_plexa {

/// The development kind on the CPU: two input formats by four output formats.
///
/// Each pair has a job, such as `lineRgbF32ToRgbU16`, which calls the pair's kernel, `convertRgbF32ToRgbU16`, which
/// leaves the remainder to `tailRgbF32ToRgbU16`. While colour optimisation is off, the packed outputs take a kernel
/// with the matrix alone, such as `convertMatrixRgbF32ToRgbU16Packed`.
class CpuDevelopment : public CpuLineEngine {
public:
    CpuDevelopment() : CpuLineEngine(kJobs, kMaxWorkers) {}

private:
    static constexpr uint32_t kMaxWorkers = 8;

    // clang-format off
#define PLANAR_PAIRS(X) X(RgbF32, RgbF32) X(RgbF32, RgbU16) X(RgbU16, RgbF32) X(RgbU16, RgbU16)
#define PACKED_PAIRS(X) X(RgbF32, RgbU16Packed) X(RgbF32, RgbaU16Packed) X(RgbU16, RgbU16Packed) X(RgbU16, RgbaU16Packed)

#define KERNEL(name, In, Out, stages) \
    static constexpr auto name##In##To##Out = lineKernel<In##Reader, Out##Writer, stages, tail##In##To##Out>;
#define TAIL_AND_KERNEL(In, Out) \
    static constexpr auto tail##In##To##Out = tailKernel<In##Reader, Out##Writer>; \
    KERNEL(convert, In, Out, runStages)
#define PLANAR_PAIR(In, Out) \
    TAIL_AND_KERNEL(In, Out) \
    static constexpr auto line##In##To##Out = lineJob<In##Reader, Out##Writer, convert##In##To##Out>;
#define PACKED_PAIR(In, Out) \
    TAIL_AND_KERNEL(In, Out) \
    KERNEL(convertMatrix, In, Out, runCameraMatrix) \
    static constexpr auto line##In##To##Out = \
        lineJob<In##Reader, Out##Writer, convert##In##To##Out, convertMatrix##In##To##Out>;
    PLANAR_PAIRS(PLANAR_PAIR)
    PACKED_PAIRS(PACKED_PAIR)

#define ENTRY(In, Out) {VideoFormat::In, VideoFormat::Out, line##In##To##Out},
    static constexpr LineJobEntry kJobs[] = {PLANAR_PAIRS(ENTRY) PACKED_PAIRS(ENTRY)};
    // clang-format on
};

#undef PLANAR_PAIRS
#undef PACKED_PAIRS
#undef KERNEL
#undef TAIL_AND_KERNEL
#undef PLANAR_PAIR
#undef PACKED_PAIR
#undef ENTRY

} // namespace talvo_plexa
