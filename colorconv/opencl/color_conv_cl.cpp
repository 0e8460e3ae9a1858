// The colour engine for OpenCL devices: one kernel, launched once for each stripe.
#include "colorconv/color_conv_engine.h"
#include "colorconv/kernels/readers.h"
#include "colorconv/opencl/color_program.h"
#include "colorconv/opencl/device_tables.h"
#include "pipeline/arithmetic.h"

namespace talvo_plexa {
namespace {

/// The kernel's arguments begin with these, which like the planes after them change with every stripe.
constexpr cl_uint kStripeScalarArguments = 6;

/// The pixels, without any padding of the rows, that lie before a stripe in its memory.
uint32_t getPixelOffset(const IVideoBuffer& buffer)
{
    // The division gives the lines before the stripe, and multiplying by the width leaves the
    // padding out. An offset of 15360 with lines of 7680 bytes and a width of 1900 gives 2 * 1900
    // = 3800 pixels.
    return buffer.getStorageOffset(0) / buffer.lineBytes(0) * buffer.getPlaneWidth(0);
}

// Keeps the tables, the program and the static arguments between launches, since an OpenCL kernel
// remembers its arguments. initialize() comes first, then process() for each stripe, with
// setParam() between stripes when the block changes. process() replaces only the arguments that
// belong to the stripe.
class ColorConvCl final : public ColorConvEngine {
public:
    MemorySize getRequiredMemory(ColorConvKind kind, const CommonParam&, const ColorConvParamBase& block) const override
    {
        return {.deviceBytes = DeviceTables::requiredBytes(kind, block)};
    }

    ModuleStatus initialize(ColorConvKind kind, const CommonParam& common, const ColorConvParamBase& block,
                            ErrorText& error) override
    {
        error_ = &error;
        helper_.init(*common.clResource, error);
        // The program has to come before setParam(), which takes the kind and the input format
        // from program_. As it chooses the same program again from the same block, the kernel is
        // not built twice.
        TALVO_PLEXA_TRY(build(ColorProgram::choose(kind, common.srcDesc.format, block)));
        return setParam(common, block);
    }

    ModuleStatus setParam(const CommonParam& common, const ColorConvParamBase& block) override
    {
        // Reserving only adds missing buffers, so the present kernel can go on with its old
        // arguments if this or the build below fails.
        TALVO_PLEXA_TRY(tables_.reserve(helper_, program_.kind, block));
        // The kind and the input format stay as they were at initialization. A rebuild therefore
        // follows only from a change of the output format or of the pixels per item.
        if (const auto wanted = ColorProgram::choose(program_.kind, program_.input, block); wanted != program_)
            TALVO_PLEXA_TRY(build(wanted));

        // Up to here a failure leaves the previous block in force.
        loaded_ = false;
        // The upload must precede the static arguments, because it may release green and blue
        // buffers, and the arguments then name the red one instead.
        TALVO_PLEXA_TRY(tables_.upload(helper_, program_.kind, block));
        TALVO_PLEXA_TRY(setStaticArguments(block, common.srcDesc.plane[0].width));
        blackLines_ = block.black_lines;
        loaded_ = true;
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        // After a failed upload the buffers may hold tables of two blocks, and the kernel's
        // arguments may be partly old. Launches are refused until a setParam() succeeds.
        if (!loaded_)
            return error_->fail(ModuleStatus::InvalidState, "Colour parameters are incomplete after a failed change");
        const uint32_t pixels = src.getDataLines(0) * src.getPlaneWidth(0);
        // Rounded up, so that a last, partly filled item is launched too: 1000 pixels at 12 per
        // item give 84 items, the last with 4 pixels. The kernel receives both counts.
        const uint32_t items = ceilDiv(pixels, program_.pixelsPerItem);
        // An empty stripe counts as done, and OpenCL before 2.1 rejects a launch of zero items.
        if (items == 0)
            return ModuleStatus::Ok;

        helper_.setQueue(queue);
        TALVO_PLEXA_TRY(setStripeArguments(items, pixels, src, dst));
        return helper_.enqueue(items);
    }

    ModuleStatus uninitialize() override
    {
        // Cleared first, so that a later process() is refused even if a release below fails.
        loaded_ = false;
        ModuleStatus status = tables_.release(helper_);
        keepFirstFailure(status, helper_.release());
        return status;
    }

private:
    ModuleStatus build(const ColorProgram& program)
    {
        TALVO_PLEXA_TRY(helper_.buildKernel(program.assemble().c_str(), ColorProgram::kKernelName));
        // Recorded only once the kernel is in place. If it were set before a failed build, the
        // next setParam() would find nothing changed and skip the build it needs.
        program_ = program;
        return ModuleStatus::Ok;
    }

    ModuleStatus setStaticArguments(const ColorConvParamBase& block, uint32_t width)
    {
        const uint32_t planes = getPlaneCount(program_.input) + getPlaneCount(program_.output);
        // Arguments are set by position, so this start must match what setStripeArguments() fills:
        // 6 scalars and then the planes. Three input planes and one output plane make the first
        // static argument number 10.
        ClKernelHelper::Arguments arguments(helper_, kStripeScalarArguments + planes);
        const InputLevels in = getInputLevels(program_.input, block.in_black, block.in_white);
        // The flips are widened to cl_uint because a kernel parameter cannot be a bool. The order
        // here is that of the kernel's parameters.
        arguments.add(block.in_black, block.in_white, block.out_black, block.out_white, cl_uint{block.flip_v},
                      cl_uint{block.flip_h}, width, in.codes.black, in.codes.inverseRange, in.chroma.black,
                      in.chroma.inverseRange);
        TALVO_PLEXA_TRY(arguments.status());

        if (program_.kind == ColorConvKind::Adjustment) {
            // The cast is unchecked: whoever passes the kind Adjustment must pass a block of this
            // type.
            const auto& param = static_cast<const ColorConvAdjustmentParam&>(block);
            for (const Matrix33& matrix : {param.yuv2rgb_matrix33, param.rgb2yuv_matrix33}) {
                // Each coefficient is an argument of its own, so the two matrices take 18 places,
                // which only an adjustment program has.
                for (const float coefficient : matrix)
                    arguments.add(coefficient);
            }
        }
        tables_.addStageArguments(arguments, program_.kind, block);
        return arguments.status();
    }

    ModuleStatus setStripeArguments(uint32_t items, uint32_t pixels, const IVideoBuffer& src, const IVideoBuffer& dst)
    {
        const uint32_t width = dst.getPlaneWidth(0);
        ClKernelHelper::Arguments arguments(helper_, 0);
        // These six values are the ones counted by kStripeScalarArguments. The valid rows are
        // turned into pixel positions: rows 2 to 10 at a width of 1920 become 3840 to 19200.
        arguments.add(items, pixels, getPixelOffset(src), getPixelOffset(dst),
                      getValidRowBegin(dst, blackLines_) * width, getValidRowEnd(dst, blackLines_) * width);
        // Source planes come first, then destination planes, numbered on from the scalars.
        for (const IVideoBuffer* buffer : {&src, &dst}) {
            for (uint32_t p = 0; p < getPlaneCount(buffer->getFormat()); ++p)
                arguments.add(buffer->clMemory(p));
        }
        return arguments.status();
    }

    ErrorText* error_ = nullptr;
    ClKernelHelper helper_;
    DeviceTables tables_;
    ColorProgram program_;
    uint32_t blackLines_ = 0;
    bool loaded_ = false; ///< Whether the tables and the static arguments are all of one block.
};

} // namespace

std::unique_ptr<ColorConvEngine> createColorConvCl()
{
    return std::make_unique<ColorConvCl>();
}

} // namespace talvo_plexa
