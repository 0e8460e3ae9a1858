#pragma once

#include "debayer/cpu/core.h"
#include "debayer/cpu/tone_tables.h"
#include "debayer/debayer_param.h"
#include "pipeline/cpu_threads.h"

#include <array>
#include <memory>

namespace talvo_plexa {

struct CpuDebayerStripe {
    MosaicRows src;         ///< Must stay readable through the next run too.
    int rows = 0;           ///< Image rows in `src`: even, and 0 while draining.
    bool endsFrame = false; ///< No more rows will follow.
    RgbRows dst;            ///< Room for one output stripe.
};

/// Cuts the image into column strips, each with a core of its own, and runs the cores side by side.
class CpuDebayerEngine {
public:
    /// A frame has `height` image rows, and a stripe no more than `stripeRows`. False when memory or a thread cannot be
    /// had.
    [[nodiscard]] bool initialize(CoreKind kind, int width, int height, int stripeRows,
                                  const DebayerModuleParam& param);

    /// Starts a frame.
    void reset();

    /// Takes a stripe and writes the one before it; returns the destination rows written. Only stripes shorter than the
    /// cores' latency are held up for longer, and then draining takes more than one run.
    int run(const CpuDebayerStripe& stripe);

    bool hasPendingRows() const { return rowsWritten() < rowsReceived_; }
    InstructionSet instructionSet() const { return cores_[0]->instructionSet(); }

private:
    /// One call of every core's `process`.
    struct Feed {
        MosaicRows src;
        RgbRows dst;
        int rows = 0;
    };

    bool createCores(CoreKind kind, int threads, const DebayerModuleParam& param, const ToneTables* tone);
    int rowsWritten() const;
    int chooseFeedEnd(const CpuDebayerStripe& stripe) const;
    Feed planFeed(const MosaicRows& src, int srcRow, int endRow, const RgbRows& dst, int dstRow);
    void workerLoop(uint32_t thread, uint32_t firstStrip, uint32_t strips);

    CoreLayout layout_;
    int stripeRows_ = 0;
    ToneTables tone_;
    std::unique_ptr<std::unique_ptr<CpuDebayerCore>[]> cores_;
    int coreCount_ = 0;

    // Image rows since the start of the frame.
    int rowsReceived_ = 0;
    int rowsInput_ = 0; ///< Given to the cores; goes on counting below the image.
    int heldRow_ = 0;   ///< Where `held_` starts.
    MosaicRows held_;

    /// The rest of the held stripe, the top of the new one, and the empty rows below the image.
    std::array<Feed, 3> feeds_;
    CpuThreads workers_; ///< Last, so that they stop before anything that they use goes.
};

} // namespace talvo_plexa
