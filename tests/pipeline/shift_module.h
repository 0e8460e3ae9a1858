/*
 * Copies each plane of a stripe from rows that lie a set distance away in the input.
 * getOutputInfo() asks for the margins this needs, initialize() and setParam() store the
 * parameters and set the state, and process() copies stripe after stripe until the end of the
 * frame makes the module idle. The input's memory decides between memcpy, an OpenCL buffer copy
 * and an image kernel.
 */
#pragma once

#include "opencl/kernel.h"
#include "pipeline/module.h"

#include <cstring>

namespace talvo_plexa::test {

struct ShiftParam {
    int32_t rows = 0; ///< Output row y is input row y + `rows`.
    BufferManagerType manager = BufferManagerType::Margin;
    bool bypassed = false;
    // Number of the process() call that fails, counted from 0 since the last setParam(); -1
    // matches none.
    int32_t failingStripe = -1;
};

/// Moves the picture up or down, and so shows exactly what its input manager puts into the margins.
class ShiftModule final : public ModuleBase {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        const auto& param = *static_cast<const ShiftParam*>(moduleParam);
        const VideoBufferDesc& src = common->srcDesc;
        const bool wholeFrame = param.manager == BufferManagerType::FullFrame;
        info->desc = *describeStripes(src.format, common->dstBufferType, src.plane[0].width, src.plane[0].height,
                                      wholeFrame ? src.plane[0].height : getStripeRows(src));
        info->inputManagerType = param.manager;
        info->heldInputBuffers = param.manager == BufferManagerType::Margin;
        // The margin is as high as the shift, whichever way it goes, so that copyPlane() finds its
        // rows in storage: 3 rows for `rows` = -3.
        std::fill_n(info->inputMarginRows.begin(), getPlaneCount(src.format), std::abs(param.rows));
        return ModuleStatus::Ok;
    }

    ModuleStatus initialize(const CommonParam* common, const void* moduleParam) override
    {
        constexpr char kSource[] = R"(
            __kernel void readRows(__read_only image2d_t src, uint srcRow, __global float4* dst, uint dstRow) {
                const sampler_t exact = CLK_NORMALIZED_COORDS_FALSE | CLK_FILTER_NEAREST | CLK_ADDRESS_NONE;
                const int x = get_global_id(0), y = get_global_id(1);
                dst[(dstRow + y) * get_global_size(0) + x] = read_imagef(src, exact, (int2)(x, srcRow + y));
            })";
        if (common->srcBufferType == BufferType::ClImage &&
            imageReader_.create(*common->clResource, kSource, "readRows") != CL_SUCCESS)
            return fail(ModuleStatus::ClError, "no kernel");
        state_ = ModuleState::Idle;
        return setParam(moduleParam);
    }

    // With parameters it only stores them; with null it sets Streaming or Bypassed according to
    // the ones stored before. Both restart the stripe count, which failingStripe is compared with.
    ModuleStatus setParam(const void* moduleParam) override
    {
        if (moduleParam)
            param_ = *static_cast<const ShiftParam*>(moduleParam);
        else
            state_ = param_.bypassed ? ModuleState::Bypassed : ModuleState::Streaming;
        stripe_ = 0;
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        if (stripe_++ == param_.failingStripe || !src->isValid())
            return fail(ModuleStatus::Failed, "stripe %d failed", stripe_ - 1);
        dst->setStripe(src->getDataLineOffset(0), src->getDataLines(0), src->isEndOfFrame());
        for (uint32_t p = 0; p < getPlaneCount(src->getFormat()); ++p) {
            if (copyPlane(queue, *src, *dst, p) != CL_SUCCESS)
                return fail(ModuleStatus::ClError, "no copy");
        }
        if (dst->isEndOfFrame())
            state_ = ModuleState::Idle;
        return ModuleStatus::Ok;
    }

private:
    cl_int copyPlane(cl_command_queue queue, const IVideoBuffer& src, const IVideoBuffer& dst, uint32_t p)
    {
        const uint32_t line = src.lineBytes(p);
        // A negative shift wraps in 32-bit arithmetic and comes out right in the sum: offset 56,
        // 14 bytes to a row and `rows` = -3 give 56 - 42 = 14. The offset must therefore cover at
        // least the rows shifted by, which the margin provides.
        const uint32_t from = src.getStorageOffset(p) + param_.rows * line;
        const uint32_t to = dst.getStorageOffset(p);
        switch (src.getBufferType()) {
        case BufferType::ClImage:
            // The kernel counts in rows, so byte offsets are divided by the row length and must be
            // multiples of it. It writes one float4 per pixel, so only a format of four floats
            // fits.
            return launchKernel(queue, imageReader_.kernel(), {src.getPlaneWidth(p), src.getDataLines(p)}, {},
                                src.clMemory(p), from / line, dst.clMemory(p), to / line);
        case BufferType::ClBuffer:
            return cl().clEnqueueCopyBuffer(queue, src.clMemory(p), dst.clMemory(p), from, to, src.getDataSize(p), 0,
                                            nullptr, nullptr);
        default:
            std::memcpy(dst.hostData(p), static_cast<const char*>(src.getPlaneAddress(p)) + from, src.getDataSize(p));
            return CL_SUCCESS;
        }
    }

    ShiftParam param_;
    int32_t stripe_ = 0;
    ClKernelHolder imageReader_;
};

} // namespace talvo_plexa::test
