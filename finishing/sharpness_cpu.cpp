/*
 * Sharpens a stripe on the host by running three passes over shared work planes. Pass A writes the
 * details and levels, pass B turns the vertical detail into peaks, and pass C reads all of these
 * to write the output. Worker threads share out the rows of a pass, and a pass must finish before
 * the next one starts.
 */
#include "finishing/sharpness_cpu.h"

#include "kernels/sharpness_rule.h"

namespace talvo_plexa {

using namespace sharpness;

ModuleStatus SharpnessCpu::initialize(uint32_t threads, uint32_t chunk, uint32_t width, uint32_t capacityRows)
{
    process_ = createProcess(width);
    stripe_.width = static_cast<int>(width);
    for (SharpnessPlane* plane :
         {&stripe_.hDetailPlane, &stripe_.vDetailPlane, &stripe_.vPeakPlane, &stripe_.levelPlane}) {
        if (!plane->allocate(width, capacityRows))
            return ModuleStatus::OutOfMemory;
    }
    scratch_.resize(threads);
    for (SharpnessPlane& rows : scratch_) {
        if (!rows.allocate(width, Process::kScratchRows, 0))
            return ModuleStatus::OutOfMemory;
    }
    // The workers start last, when the planes, scratch rows and process that they use exist.
    return pool_.create<&SharpnessCpu::runPass>(this, threads, chunk) == 0 ? ModuleStatus::Ok
                                                                           : ModuleStatus::InvalidState;
}

bool SharpnessCpu::process(const SharpnessCpuJob& job)
{
    stripe_.input = {{job.src[0], job.src[1], job.src[2]}};
    stripe_.output = {{job.dst[0], job.dst[1], job.dst[2]}};
    stripe_.ratio = job.ratio;
    // The frame's edges, counted in stripe rows: a stripe from row 64 of 1080 gets -64 and 1015.
    // Pass A clamps its reads to them.
    stripe_.frameTop = -static_cast<int>(job.firstRow);
    stripe_.frameBottom = static_cast<int>(job.frameHeight) - 1 - static_cast<int>(job.firstRow);

    // The first two passes also cover the rows beyond the stripe that the later ones read.
    const auto run = [this](auto pass, uint32_t rows) {
        pass_ = pass;
        return pool_.run(rows) == 0;
    };
    // A failed pass stops the chain, as the later ones would read unfinished planes.
    return run(&SharpnessCpu::passARows, DETAIL_BEFORE + job.rows + DETAIL_AFTER) &&
           run(&SharpnessCpu::passBRows, AGC_REACH + job.rows + AGC_REACH) && run(&SharpnessCpu::passCRows, job.rows);
}

void SharpnessCpu::uninitialize()
{
    // First, since the workers use what the next lines free.
    pool_.terminate();
    stripe_ = {};
    scratch_.clear();
    process_.reset();
}

void SharpnessCpu::passARows(uint32_t threadIndex, uint32_t first, uint32_t count) const
{
    // Item 0 is row -DETAIL_BEFORE, above the stripe.
    for (uint32_t item = first; item < first + count; ++item)
        process_->passA(stripe_, scratch_[threadIndex], static_cast<int>(item) - DETAIL_BEFORE);
}

void SharpnessCpu::passBRows(uint32_t, uint32_t first, uint32_t count) const
{
    for (uint32_t item = first; item < first + count; ++item)
        process_->passB(stripe_, static_cast<int>(item) - AGC_REACH);
}

void SharpnessCpu::passCRows(uint32_t threadIndex, uint32_t first, uint32_t count) const
{
    for (uint32_t item = first; item < first + count; ++item)
        process_->passC(stripe_, scratch_[threadIndex], static_cast<int>(item));
}

} // namespace talvo_plexa
