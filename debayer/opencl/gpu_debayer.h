// The engine behind the "Debayer" module: five kernel sets, of which an engine sets up and runs one.
//
// The kernel sets take their arguments in fixed layouts, in which a kernel may be given buffers and local memory that
// it has no use for. What each buffer holds is described with the kernels.
#pragma once

#include "debayer/debayer_param.h"
#include "debayer/opencl/engine_helpers.h"
#include "opencl/resource.h"

#include <initializer_list>
#include <string_view>

namespace talvo_plexa {

/// What a kernel set needs to write one stripe. Every stripe but a frame's last is full, and starts at offset 0.
struct DebayerStripeJob {
    PerPlane<cl_mem> current{};
    std::optional<PerPlane<cl_mem>> next, previous;
    PerPlane<cl_mem> destination{};
    uint32_t black = 0;
    uint32_t white = 0;
    bool skipBlackFill = false; ///< Leaves the destination's rows below the frame as they are.
    uint32_t rowOffset = 0;     ///< The stripe's first row in the frame's green plane.
    uint32_t frameRows = 0;     ///< The rows of that plane.
};

class CDebayer {
public:
    virtual ~CDebayer() = default;

    /// `width` is that of the green plane, doubled for the double-Bayer sets other than the standard one; `rows` are
    /// the green plane's in a full stripe. Only the high-quality sets follow the tone curve, whose tables depend on
    /// the levels.
    void setParam(ToneCurve sub, uint32_t width, uint32_t rows, uint32_t black, uint32_t white)
    {
        sub_ = sub;
        width_ = width;
        rows_ = rows;
        black_ = black;
        white_ = white;
    }

    virtual void releaseResources() = 0;

protected:
    ToneCurve sub_ = ToneCurve::Linear;
    uint32_t width_ = 0;
    uint32_t rows_ = 0;
    uint32_t black_ = 0;
    uint32_t white_ = 0;
};

/// A set-up answers `ClAllocFailed` for a buffer that it cannot create; every other failure is `InvalidState`. Both
/// leave their message in `text`.
class CGpuDebayer final : public CDebayer {
public:
    CGpuDebayer(cl_context context, cl_command_queue queue, cl_device_id device);

    void releaseResources() override;
    void setCommandQueue(cl_command_queue queue) { queue_ = queue; }

    // The double-Bayer mosaic.
    ModuleStatus initializeStandard(HifiText& text);
    ModuleStatus processStandard(const DebayerStripeJob& job, HifiText& text);
    ModuleStatus initializeDlmmse(HifiText& text);
    ModuleStatus processDlmmse(const DebayerStripeJob& job, HifiText& text);
    ModuleStatus initialize8k(HifiText& text);
    ModuleStatus process8k(const DebayerStripeJob& job, HifiText& text);

    // The single-Bayer mosaic.
    ModuleStatus initializeSingle(HifiText& text);
    ModuleStatus processSingle(const DebayerStripeJob& job, HifiText& text);
    ModuleStatus initializeSingleHq(HifiText& text);
    ModuleStatus processSingleHq(const DebayerStripeJob& job, HifiText& text);

private:
    /// A kernel's role in its set. Every set starts with `First`.
    enum Pass { First, Fusion, Horizontal, Vertical, Green, RedAndBlue, Output, Black, kPassCount };
    enum Work { A1, A2, A3, A4, A6, A7, A8, kWorkCount };
    using LineSet = std::array<ClMemory, 3>;

    struct NamedBuffer {
        ClMemory* memory;
        const char* label;
    };

    struct Objects {
        std::array<ClMemory, kWorkCount> work;
        std::array<LineSet, 2> lines; ///< The two sets swap roles after every stripe.
        std::array<ClProgram, kPassCount> programs;
        std::array<ClKernel, kPassCount> kernels;
        ClMemory toneTables; ///< Only on a curve.
    };

    // The steps of a set-up.
    ModuleStatus checkDevice(HifiText& text);
    ModuleStatus createBuffers(std::initializer_list<NamedBuffer> buffers, size_t bytes, HifiText& text);
    ModuleStatus createWorkBuffers(size_t count, size_t bytes, HifiText& text);
    /// `pass` and those created after it take their kernels from this program.
    ModuleStatus buildProgram(Pass pass, std::string_view source, ToneCurve curve, const char* message, HifiText& text);
    ModuleStatus createKernel(Pass pass, const char* name, const char* message, HifiText& text);
    ModuleStatus bindSamplePass(HifiText& text);
    ModuleStatus bindFusionPass(HifiText& text);
    ModuleStatus bindRedAndBluePass(size_t firstLocalBytes, size_t secondLocalBytes, HifiText& text);
    ModuleStatus bindSize(Pass pass, const char* message, HifiText& text);
    ModuleStatus prepareSingleBayer(size_t workBuffers, std::string_view source, ToneCurve curve, HifiText& text);
    ModuleStatus createToneTablesFor(ToneCurve curve, HifiText& text);

    // The steps of a stripe. Each launch's message is a format for the OpenCL code.
    ModuleStatus bindSampleSources(const DebayerStripeJob& job, HifiText& text);
    ModuleStatus launchEstimation(uint32_t redAndBlueBand, HifiText& text);
    template <class... Args>
    cl_int bindSingleBayerPass(Pass pass, const DebayerStripeJob& job, const Args&... args);
    cl_int bindMosaicPass(const DebayerStripeJob& job, Work copy);
    /// `curveGreens` is null where green lies in the destination.
    cl_int bindSingleRedAndBluePass(const DebayerStripeJob& job, cl_mem curveGreens);
    cl_int bindBlackPass(uint32_t width, const DebayerStripeJob& job);
    ModuleStatus fillBlack(uint32_t width, const DebayerStripeJob& job, const char* message, HifiText& text);
    /// Launches a work-group for every `band` columns of the width, and one more.
    ModuleStatus launchBands(Pass pass, uint32_t band, const char* message, HifiText& text);
    ModuleStatus launch(Pass pass, size_t items, const char* message, HifiText& text);
    ModuleStatus finishStripe();

    /// For a group of arguments whose message carries no code.
    static ModuleStatus check(cl_int errors, const char* message, HifiText& text);

    cl_kernel kernel(Pass pass) const { return objects_.kernels[pass].get(); }
    const ClMemory& work(Work buffer) const { return objects_.work[buffer]; }
    const LineSet& currentLines() const { return objects_.lines[current_]; }
    const LineSet& otherLines() const { return objects_.lines[1 - current_]; }
    cl_mem toneTables() const { return objects_.toneTables.get(); }

    static constexpr uint32_t kGroupSize = 64;
    static constexpr uint32_t kBand = 60; ///< The columns that a work-group writes; its other items only read.

    cl_context context_;
    cl_command_queue queue_;
    cl_device_id device_;
    bool nonNvidia_ = true;
    Objects objects_;
    Pass latestProgram_ = First;
    uint32_t current_ = 0;
};

} // namespace talvo_plexa
