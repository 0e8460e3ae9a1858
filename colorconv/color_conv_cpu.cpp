/*
 * Runs the colour conversion on the CPU by filling one `CpuColorConvContext` and passing it to the
 * line engine that `kind_` selects. `initialize` chooses that engine and ends in `setParam`, which
 * copies the block into the context; `process` then adds the stripe's rows, addresses and pitches
 * and runs the engine. Both kinds share the adjustment layout for their parameters.
 */
#include "colorconv/color_conv_engine.h"
#include "colorconv/color_stages.h"
#include "colorconv/cpu_adjustment.h"
#include "colorconv/cpu_development.h"
#include "kernels/common_cl_cpp.h"
#include "pipeline/aligned_buffer.h"

namespace talvo_plexa {
namespace {

/// Describes the block and each stripe in a line context, for the line engine of its kind.
class ColorConvCpu final : public ColorConvEngine {
public:
    MemorySize getRequiredMemory(ColorConvKind, const CommonParam&, const ColorConvParamBase& block) const override;
    ModuleStatus initialize(ColorConvKind kind, const CommonParam& common, const ColorConvParamBase& block,
                            ErrorText& error) override;
    ModuleStatus setParam(const CommonParam& common, const ColorConvParamBase& block) override;
    ModuleStatus process(cl_command_queue, const IVideoBuffer& src, IVideoBuffer& dst) override;
    ModuleStatus uninitialize() override;

private:
    CpuLineEngine& lineEngine();
    ModuleStatus allocateLut3dBuffer(const Lut3dParam& cube);
    void copyParam(const ColorConvParamBase& block);
    void setBuffers(const IVideoBuffer& src, const IVideoBuffer& dst);

    // Not owned. It is null until `initialize`, which is how `process` recognises an engine that
    // was never initialised.
    ErrorText* error_ = nullptr;
    ColorConvKind kind_ = ColorConvKind::Development;
    // Holds the expanded colour-optimisation cube, to which `context_.param` points while that
    // stage is enabled.
    AlignedBuffer<float> lut3dCopies_;
    CpuColorConvContext context_;
    CpuDevelopment development_;
    CpuAdjustment adjustment_;
};

/// The figure is that of the largest cube, though only what a cube needs is allocated.
MemorySize ColorConvCpu::getRequiredMemory(ColorConvKind, const CommonParam&, const ColorConvParamBase& block) const
{
    return {.hostBytes = block.copt_lut3d.enable ? getLut3dCopiesFloats(LUT3D_MAX_CUBE_SIZE) * sizeof(float) : 0};
}

ModuleStatus ColorConvCpu::initialize(ColorConvKind kind, const CommonParam& common, const ColorConvParamBase& block,
                                      ErrorText& error)
{
    // Both members are set first, because `lineEngine` reads `kind_` and a failed allocation in
    // `setParam` reports through `error_`.
    error_ = &error;
    kind_ = kind;
    if (lineEngine().initialize(context_, common.srcDesc.format, block.output_format, block.num_threads) != 0)
        return error.fail(ModuleStatus::InvalidState, "Failed to init CPU color conv");
    return setParam(common, block);
}

ModuleStatus ColorConvCpu::setParam(const CommonParam& common, const ColorConvParamBase& block)
{
    // The one step that can fail comes before any change to the context, so a refused block leaves
    // the previous one fully in force.
    TALVO_PLEXA_TRY(allocateLut3dBuffer(block.copt_lut3d));
    context_.width = common.srcDesc.plane[0].width;
    copyParam(block);
    return ModuleStatus::Ok;
}

ModuleStatus ColorConvCpu::process(cl_command_queue, const IVideoBuffer& src, IVideoBuffer& dst)
{
    if (!error_)
        return ModuleStatus::InvalidState;
    setBuffers(src, dst);
    if (lineEngine().run(context_) != 0)
        return error_->fail(ModuleStatus::InvalidState, "Failed to run cpp %s kernel",
                            kind_ == ColorConvKind::Development ? "development" : "adjustment");
    return ModuleStatus::Ok;
}

ModuleStatus ColorConvCpu::uninitialize()
{
    // The context may still point to these copies, so no stripe may be processed after this until
    // another `initialize`.
    lut3dCopies_.reset();
    return lineEngine().uninitialize() == 0 ? ModuleStatus::Ok : ModuleStatus::InvalidState;
}

CpuLineEngine& ColorConvCpu::lineEngine()
{
    if (kind_ == ColorConvKind::Development)
        return development_;
    return adjustment_;
}

/// After a failure the table of the previous block is still there.
ModuleStatus ColorConvCpu::allocateLut3dBuffer(const Lut3dParam& cube)
{
    // The buffer grows but does not shrink: after a cube of 33, one of 17 reuses the same memory.
    if (!cube.enable || lut3dCopies_.size() >= getLut3dCopiesFloats(cube.size))
        return ModuleStatus::Ok;
    AlignedBuffer<float> larger;
    if (!larger.allocate(getLut3dCopiesFloats(cube.size)))
        return error_->fail(ModuleStatus::OutOfMemory, "Failed to allocate buffer");
    lut3dCopies_ = std::move(larger);
    return ModuleStatus::Ok;
}

void ColorConvCpu::copyParam(const ColorConvParamBase& block)
{
    ColorConvAdjustmentParam& param = context_.param;
    if (kind_ == ColorConvKind::Adjustment) {
        param = static_cast<const ColorConvAdjustmentParam&>(block);
    } else {
        // Fills the common head and resets every other field to its default, so all adjustment
        // stages are off. The single development matrix then takes the place of `ict_matrix33`.
        param = {block};
        param.ict_matrix33 = static_cast<const ColorConvDevelopmentParam&>(block).matrix33;
    }
    if (Lut3dParam& cube = param.copt_lut3d; cube.enable) {
        // Reads the caller's table before the next line redirects the pointer to the copies. The
        // other tables are still the caller's memory.
        expandLut3dCopies(cube.table, lut3dCopies_.data(), cube.size);
        cube.table = lut3dCopies_.data();
    }
}

void ColorConvCpu::setBuffers(const IVideoBuffer& src, const IVideoBuffer& dst)
{
    context_.rows = src.getDataLines(0);
    // With 1080 rows and 20 black lines, a stripe at row 0 has its picture from 20 to 1060, one at
    // row 16 from 4 to 1044, and one at row 1056 from 0 to 4.
    context_.validBegin = getValidRowBegin(dst, context_.param.black_lines);
    context_.validEnd = getValidRowEnd(dst, context_.param.black_lines);
    for (uint32_t p = 0; p < getPlaneCount(src.getFormat()); ++p) {
        context_.src[p] = src.hostData(p);
        context_.srcPitch[p] = src.getRowPitch(p);
    }
    for (uint32_t p = 0; p < getPlaneCount(dst.getFormat()); ++p) {
        context_.dst[p] = dst.hostData(p);
        context_.dstPitch[p] = dst.getRowPitch(p);
    }
}

} // namespace

std::unique_ptr<ColorConvEngine> createColorConvCpu()
{
    return std::make_unique<ColorConvCpu>();
}

} // namespace talvo_plexa
