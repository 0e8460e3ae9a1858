/*
 * Runs the sharpening rule as an OpenCL kernel over a stripe, whose rows are laid out as one flat
 * range of work-items. Initialisation creates the kernel and asks for its work-group size, which
 * processing then uses to size both the range and the local memory, so it must come first.
 */
#include "finishing/sharpness_cl.h"

#include "kernels/sharpness.cl.h"
#include "kernels/sharpness_rule.h"

namespace talvo_plexa {
namespace {

/// The columns that a pixel's result depends on.
constexpr uint32_t kRuleColumns = sharpness::RULE_BEFORE + 1 + sharpness::RULE_AFTER;

/// A work-group keeps its smoothed luminance, its detail and its peaks in local memory.
constexpr size_t kLocalRows = 3;

} // namespace

cl_int SharpnessCl::initialize(const ClResource& resource)
{
    const cl_int error = kernel_.create(resource, kernels::sharpness, "kernel_SharpnessCL");
    return error != CL_SUCCESS ? error : getKernelWorkGroupSize(kernel_.kernel(), resource.device, workGroupSize_);
}

cl_int SharpnessCl::process(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst, float ratio) const
{
    const uint32_t width = src.getPlaneWidth(0);
    const uint32_t rows = src.getDataLines(0);
    const auto localWidth = static_cast<uint32_t>(workGroupSize_);
    // A row gets extra room for the columns that the rule spans, and is rounded up to whole
    // work-groups: with groups of 256, 1930 columns become 2048.
    const uint32_t globalWidth = roundUp(width + kRuleColumns, localWidth);
    // Each of the rows is a group wide plus the rule's columns.
    const LocalMemory work{(workGroupSize_ + kRuleColumns) * kLocalRows * sizeof(float)};
    return launchKernel(queue, kernel_.kernel(), size_t{globalWidth} * rows, workGroupSize_, //
                        src.clMemory(0), src.clMemory(1), src.clMemory(2),                   //
                        src.storageUnits(0), src.storageUnits(1), src.storageUnits(2),       //
                        dst.clMemory(0), dst.clMemory(1), dst.clMemory(2),                   //
                        dst.storageUnits(0), dst.storageUnits(1), dst.storageUnits(2),       //
                        work, globalWidth, localWidth, width, rows, ratio, src.getDataLineOffset(0),
                        src.getPlaneHeight(0));
}

} // namespace talvo_plexa
