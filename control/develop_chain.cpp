// The chain of a development: decoder, debayer and sharpness, then the sections that it shares with colour adjustment.

#include "control/chain_builder.h"
#include "control/chain_rules.h"
#include "control/one_of.h"
#include "control/resolution.h"
#include "control/stage_blocks.h"
#include "debayer/cpu/cpu_debayer.h"
#include "debayer/debayer_param.h"
#include "debayer/opencl/debayer.h"
#include "debayer/opencl/gpu_full_debayer.h"
#include "debayer/opencl/simple_debayer.h"
#include "debayer/opencl/simple_hfr_debayer.h"
#include "decoder/qmtc_decoder.h"
#include "opencl/device.h"

namespace talvo_plexa {
namespace {

// The debayers that bits 16 to 18 of the process mode can force on a device.
constexpr uint32_t kGpuFullVariant = 1;

// One forced variant with the settings that addForcedDebayer passes on for it. `variant` is the
// search key and the first match wins, so each number may appear only once in the table.
struct SimpleVariant {
    uint32_t variant;
    bool fullThreads;
    uint32_t localWorkSize;
    const char* announcement; ///< May print the stripe height.
};

// Variant 1 is handled before this table is searched, and 0 means that nothing is forced. Every
// text is printed with the same single int argument, which fprintf ignores if the text has no %d;
// a new text may hold one %d at most and no other conversion.
constexpr SimpleVariant kSimpleVariants[] = {
    {2, true, 0, "==== SimpleDebayer of width * %d threads ====\n"},
    {3, false, 0, "==== SimpleDebayer of width threads ====\n"},
    {4, true, 64, "==== SimpleDebayer of width * %d threads, local_work_size 64 ====\n"},
    {5, false, 64, "==== SimpleDebayer of width threads, local_work_size 64 ====\n"},
};

// Chooses the method by resolution first and quality second: an 8K-class output gets
// DoubleResolution even when high quality is asked for.
DebayerModuleParam makeDebayerParam(const PlexaParam& param)
{
    const BitstreamFormat& format = param.format;
    const uint32_t resolution = param.output_resolution;
    DebayerModuleParam block{.black = param.inputLevels().black, .white = param.inputLevels().white};
    if (isEightKClass(resolution)) {
        block.mode = DebayerMode::DoubleResolution;
    } else if (param.isHighQuality() || format.isKA9Hfr()) {
        block.mode = DebayerMode::HighQuality;
        // Set only together with HighQuality; in the other modes the field keeps its default.
        block.sub = format.isKA9() ? ToneCurve::Power : ToneCurve::Logarithmic;
    }
    const bool letterboxed2K = format.is2K() && (resolution == OUTPUT_REZ_HD_ENTIRE || isDesqueezedHd(resolution));
    // The fill is skipped only if there is a scaling mode and the output is not one of the
    // letterboxed 2K cases. A 2K format sent to OUTPUT_REZ_HD_ENTIRE therefore keeps its fill,
    // whatever its scaling mode.
    block.skipBlackFill = !letterboxed2K && getScalingMode(format, resolution, false);
    return block;
}

} // namespace

int ChainBuilder::buildDevelopPipeline()
{
    const BitstreamFormat& format = param_.format;
    const EndPointParam frame{
        VideoFormat::Bitstream, {format.getMaxBitstreamSize()}, {format.getRawWidth()}, {format.getRawHeight()}};
    TALVO_PLEXA_CHECK(addStartPoint(frame, BufferType::Host));
    chain_.decoderBlock = makeDecoderParam(param_);
    TALVO_PLEXA_CHECK(
        add("Decoder", createQMTCDecoder(), BufferType::Host, chain_.decoderBlock, &chain_.decoderModule));
    // The decoder leaves its result in host memory, so this short chain needs no host copy before
    // the end point.
    if (param_.process_mode.isDecoderOutput())
        return addEndPoint();

    // A reduced decode delivers RGB already.
    if (getDecodeLevel(param_) == 0) {
        TALVO_PLEXA_CHECK(addDebayer());
        // KA9 material goes on without sharpness, and so does a reduced decode, so sharpnessModule
        // is not filled here for either.
        if (!format.isKA9())
            TALVO_PLEXA_CHECK(add("Sharpness", createSharpness(), param_.deviceBufferType(),
                                  makeSharpnessParam(param_, 0), &chain_.sharpnessModule));
    }
    if (getScalingMode(format, param_.output_resolution, false))
        TALVO_PLEXA_CHECK(addResizer());
    TALVO_PLEXA_CHECK(addColorConversion());
    TALVO_PLEXA_CHECK(addHostCopy(param_.output_buffer_type));
    return addEndPoint();
}

int ChainBuilder::addDebayer()
{
    // Forced variants apply to a device only. Without one they are passed over and no error is
    // reported.
    if (!param_.device)
        return addStandardDebayer();
    if (const uint32_t variant = param_.process_mode.debayerVariant())
        return addForcedDebayer(variant);
    return param_.format.isKA9() ? addStandardDebayer() : addGpuFullDebayer();
}

int ChainBuilder::addForcedDebayer(uint32_t variant)
{
    const auto lines = static_cast<int>(getLinesPerUnit(param_));
    if (variant == kGpuFullVariant) {
        std::fprintf(stderr, "==== GpuFullDebayer of width * %d threads ====\n", lines);
        return addGpuFullDebayer();
    }
    for (const SimpleVariant& simple : kSimpleVariants) {
        if (simple.variant == variant) {
            // Printed before addSimpleDebayer checks the resolution, so the text can appear for a
            // request that is then refused.
            std::fprintf(stderr, simple.announcement, lines);
            return addSimpleDebayer(simple.fullThreads, simple.localWorkSize);
        }
    }
    // Reached by a number that is neither kGpuFullVariant nor in the table, such as 6 or 7.
    return RESULT_INTERNAL_ERROR;
}

int ChainBuilder::addGpuFullDebayer()
{
    const auto [black, white] = param_.inputLevels();
    return add("GpuFullDebayer", createGpuFullDebayer(), BufferType::ClBuffer,
               GpuFullDebayerParam{black, white, param_.isHighQuality()});
}

int ChainBuilder::addSimpleDebayer(bool fullThreads, uint32_t localWorkSize)
{
    if (!isFourKFamily(param_.output_resolution))
        return error_.fail(RESULT_INVALID_PARAMETER, "SimpleDebayer does not support output_resolution %s",
                           getResolutionName(param_.output_resolution));
    const auto [black, white] = param_.inputLevels();
    return add(
        "SimpleDebayer", createSimpleDebayer(), BufferType::ClBuffer,
        SimpleDebayerParam{.fullThreads = fullThreads, .localWorkSize = localWorkSize, .black = black, .white = white});
}

// Ends in one of three modules or a refusal. High-quality KA9 HFR is dealt with first, because its
// 8K-class form has a module of its own that runs on the host even when a device is set.
int ChainBuilder::addStandardDebayer()
{
    const uint32_t resolution = param_.output_resolution;
    DebayerModuleParam block = makeDebayerParam(param_);

    if (param_.format.isKA9Hfr() && param_.isHighQuality()) {
        if (isEightKClass(resolution)) {
            block.threads = param_.threadCount();
            return add("SimpleHfrDebayer", createSimpleHfrDebayer(), BufferType::Host, block);
        }
        if (!isTwoKFamily(resolution) && !isOneOf(resolution, OUTPUT_REZ_HALF, OUTPUT_REZ_FREE))
            return error_.fail(RESULT_INVALID_PARAMETER, "high quality 4K debayer for HFR bitstream not supported");
    }

    if (param_.device) {
        // Only KA9 comes here with a device, and Apple's leave its high-quality method to the CPU.
        bool isApple = false;
        TALVO_PLEXA_CHECK(isAppleOpenCLDevice(param_.device, &isApple, error_.buffer()));
        // On an Apple device, high quality falls through to the host module below. A failed vendor
        // query has already ended the method.
        if (!isApple || block.mode != DebayerMode::HighQuality)
            return add("Debayer", createDebayer(), BufferType::ClBuffer, block);
    }
    // Only the host modules are given a thread count; the block for OpenCL keeps its default.
    block.threads = param_.threadCount();
    return add("CpuDebayer", createCpuDebayer(), BufferType::Host, block);
}

} // namespace talvo_plexa
