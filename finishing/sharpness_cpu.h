#pragma once

#include "finishing/sharpness_process.h"
#include "pipeline/cpu_threads.h"
#include "pipeline/status.h"
#include "pipeline/video_format.h"

#include <vector>

namespace talvo_plexa {

struct SharpnessCpuJob {
    PerPlane<const float*> src{}; ///< The stripe's first row, with margin rows above and below the stripe.
    PerPlane<float*> dst{};
    uint32_t rows = 0;
    float ratio = 0;
    uint32_t firstRow = 0;    ///< The frame row at which the stripe starts.
    uint32_t frameHeight = 0; ///< Beyond the frame's first and last rows they repeat.
};

/// Sharpens stripes on worker threads, in three passes over work planes, so that each filter runs once per sample.
///
/// Beyond the picture's edges it repeats the edge rows and columns, as the kernel does.
class SharpnessCpu {
public:
    [[nodiscard]] ModuleStatus initialize(uint32_t threads, uint32_t chunk, uint32_t width, uint32_t capacityRows);
    bool process(const SharpnessCpuJob& job);
    void uninitialize();

    /// The columns that the chosen form takes at a time.
    int vectorWidth() const { return process_->vectorWidth(); }

private:
    void passARows(uint32_t threadIndex, uint32_t first, uint32_t count) const;
    void passBRows(uint32_t threadIndex, uint32_t first, uint32_t count) const;
    void passCRows(uint32_t threadIndex, uint32_t first, uint32_t count) const;
    void runPass(uint32_t threadIndex, uint32_t first, uint32_t count) const
    {
        (this->*pass_)(threadIndex, first, count);
    }

    SharpnessStripe stripe_;
    std::vector<SharpnessPlane> scratch_; ///< One for each worker.
    std::unique_ptr<Process> process_;
    decltype(&SharpnessCpu::passARows) pass_ = nullptr;
    CpuThreads pool_;
};

} // namespace talvo_plexa
