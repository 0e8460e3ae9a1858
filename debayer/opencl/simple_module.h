#pragma once

#include "debayer/opencl/mosaic_module.h"
#include "opencl/kernel.h"

namespace talvo_plexa {

/// What the two simple debayers share: one kernel, or a loop on the calling thread that gives the same values. Their
/// failures have no text.
class SimpleModule : public MosaicModule {
protected:
    /// The checks with which `initialize` begins; learns where the module works.
    ModuleStatus attach(const CommonParam* common, const void* moduleParam);
    ModuleStatus setLevels(uint32_t black, uint32_t white);
    ModuleStatus buildKernel(const char* name);
    ModuleStatus releaseKernel() { return kernel_.release() == CL_SUCCESS ? ModuleStatus::Ok : ModuleStatus::ClError; }

    /// `items` work items, in groups of `groupSize` unless that is 0.
    ModuleStatus launch(cl_command_queue queue, cl_int argumentErrors, size_t items, size_t groupSize) const;

    bool onDevice() const { return bufferType_ == BufferType::ClBuffer; }
    float norm(uint16_t code) const { return static_cast<float>(code - black_) / static_cast<float>(white_ - black_); }

    BufferType bufferType_ = BufferType::Host;
    int32_t black_ = 0;
    int32_t white_ = 0;
    ClKernelHolder kernel_;
    size_t maxGroupSize_ = 0;

private:
    ClResource resource_;
};

} // namespace talvo_plexa
