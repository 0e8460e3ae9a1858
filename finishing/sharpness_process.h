// The arithmetic of the sharpness rule on the host, as three passes over rows, in a form for each instruction set.
#pragma once

#include "pipeline/aligned_buffer.h"
#include "pipeline/lanes.h"

namespace talvo_plexa {

/// A plane of intermediate values, with margins on every side, whose rows start on a vector boundary.
class SharpnessPlane {
public:
    /// Beyond the row's ends, as far as the smoothed luminance of the detail's farthest peak.
    static constexpr int kMarginX = 16;
    static constexpr int kMarginY = 8;

    [[nodiscard]] bool allocate(uint32_t width, uint32_t height, uint32_t marginY = kMarginY);

    TALVO_PLEXA_INLINE float* row(int y) const { return origin_ + y * stride_; }

    /// Repeats the row's first and last value over its margins.
    void padRow(int y) const;

private:
    AlignedBuffer<float> data_;
    float* origin_ = nullptr;
    ptrdiff_t stride_ = 0;
    uint32_t width_ = 0;
};

/// The first row of a stripe in its R, G and B planes.
template <class Sample>
struct ProcessImage {
    Sample* plane[3] = {};
};

/// What the passes over one stripe share.
struct SharpnessStripe {
    ProcessImage<const float> input; ///< With margin rows above and below.
    ProcessImage<float> output;
    int width = 0;
    float ratio = 0;
    int frameTop = 0;    ///< The row of the stripe at which the frame starts: 0, or above the stripe.
    int frameBottom = 0; ///< The row of the stripe at which the frame ends. Beyond the two, the rule repeats them.
    SharpnessPlane hDetailPlane;
    SharpnessPlane vDetailPlane;
    SharpnessPlane vPeakPlane;
    SharpnessPlane levelPlane; ///< The smoothed luminance.
};

/// Each pass writes only row `y`, and reads only the input and what the passes before it wrote.
class Process {
public:
    /// The rows of the `scratch` that a worker lends to a pass.
    static constexpr uint32_t kScratchRows = 2;

    Process();
    virtual ~Process();

    /// The two details and the level.
    virtual void passA(const SharpnessStripe& stripe, const SharpnessPlane& scratch, int y) const = 0;
    /// The peaks of the vertical detail.
    virtual void passB(const SharpnessStripe& stripe, int y) const = 0;
    /// The peaks of the horizontal detail, and the output.
    virtual void passC(const SharpnessStripe& stripe, const SharpnessPlane& scratch, int y) const = 0;

    virtual int vectorWidth() const = 0;
};

/// Needs a picture at least one vector wide. All lane types give the same bits.
template <class Lanes>
class ProcessLanes final : public Process {
public:
    void passA(const SharpnessStripe& stripe, const SharpnessPlane& scratch, int y) const override;
    void passB(const SharpnessStripe& stripe, int y) const override;
    void passC(const SharpnessStripe& stripe, const SharpnessPlane& scratch, int y) const override;
    int vectorWidth() const override;
};

struct AvxLanes;
using ProcessScalar = ProcessLanes<ScalarLanes>;
using ProcessSSE = ProcessLanes<SseLanes>;
using ProcessAVX = ProcessLanes<AvxLanes>;

/// The widest form that the processor runs and that fits into `width` columns.
std::unique_ptr<Process> createProcess(uint32_t width);

} // namespace talvo_plexa
