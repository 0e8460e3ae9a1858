#pragma once

#include "colorconv/color_conv_param.h"
#include "colorconv/opencl/cl_kernel_helper.h"

namespace talvo_plexa {

/// The device's copies of a block's lookup tables. Every buffer has the largest size that its table may have, so that
/// a later block needs no new one.
class DeviceTables {
public:
    /// The adjustment chain has eight stages with three tables, two luminance curves and three cubes.
    static constexpr size_t kMaxTables = 8 * 3 + 2 + 3;

    /// The figure that is reported: every table of every enabled stage.
    static uint64_t requiredBytes(ColorConvKind kind, const ColorConvParamBase& block);

    /// Creates the buffers that `block` needs and that do not exist yet. The kernel's arguments stay valid.
    ModuleStatus reserve(ClKernelHelper& helper, ColorConvKind kind, const ColorConvParamBase& block);

    /// Fills the reserved buffers, and releases those of green and blue tables that an enabled stage no longer has.
    ModuleStatus upload(ClKernelHelper& helper, ColorConvKind kind, const ColorConvParamBase& block);

    /// Adds the arguments of every stage, with or without tables, in the chain's order.
    void addStageArguments(ClKernelHelper::Arguments& arguments, ColorConvKind kind,
                           const ColorConvParamBase& block) const;

    ModuleStatus release(ClKernelHelper& helper);

private:
    ClMemory dummy_;                           ///< Stands in for the cube of a disabled stage.
    std::array<ClMemory, kMaxTables> buffers_; ///< In the order of the kernel's arguments.
};

} // namespace talvo_plexa
