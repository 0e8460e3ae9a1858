// What development and colour-adjustment chains have in common: the pipeline's settings and the two ends.

#include "control/chain_builder.h"

#include "control/attribute.h"
#include "control/chain_rules.h"
#include "control/color_blocks.h"
#include "control/device.h"
#include "control/validation.h"
#include "opencl/device.h"
#include "pipeline/delay.h"

namespace talvo_plexa {

int ChainBuilder::build(FILE* clProfile)
{
    TALVO_PLEXA_CHECK(configure(clProfile));
    TALVO_PLEXA_CHECK(param_.is_development ? buildDevelopPipeline() : buildAdjustPipeline());

    MemorySize memory;
    VideoBufferDesc output;
    const ModuleStatus prepared = chain_.pipeline.prepare(&memory, &output);
    // The colour stage refuses the letterbox of a picture that covers no row; this is what the host is told instead.
    if (prepared != ModuleStatus::Ok && chain_.colorConvModule &&
        chain_.pipeline.getFailedModule() == chain_.colorConvModule && colorRefusesBlackLines_)
        return validatePictureCoverage(param_, error_);
    if (prepared != ModuleStatus::Ok)
        return wordRefusalOfUnheldLevels(param_, chain_.toResult(prepared, error_), error_);
    // A development's picture keeps the decoder's integer codes until a stage reads them with levels.
    chain_.colorReadsDecodedCodes = param_.is_development && chain_.colorConvModule &&
                                    chain_.pipeline.getInputFormat(chain_.colorConvModule) == VideoFormat::RgbU16;
    if (param_.is_development && param_.color_conv && !chain_.colorReadsDecodedCodes)
        TALVO_PLEXA_CHECK(validateDecodedCodeLevels(param_, error_));
    memory.hostBytes += chain_.colorOpt.getRequiredMemory(param_.process_mode);
    return fillAttribute(chain_.attribute, memory, output, pictureArea_, error_);
}

int ChainBuilder::configure(FILE* clProfile)
{
    const bool overlap = param_.device && !param_.process_mode.disablesOverlap();
    if (param_.device && !overlap)
        std::fputs("OpenCL overlap is disabled\n", stderr);
    if (param_.process_mode.linesShift() != 0)
        std::fprintf(stderr, "==== N_LINES: %d ====\n", static_cast<int>(getLinesPerUnit(param_)));
    // A device promises images 16384 pixels wide and high, and may take larger ones.
    if (param_.device) {
        const cl_int width = getDeviceInfo(param_.device, CL_DEVICE_IMAGE2D_MAX_WIDTH, largestImage_.width);
        const cl_int height = getDeviceInfo(param_.device, CL_DEVICE_IMAGE2D_MAX_HEIGHT, largestImage_.height);
        if (width != CL_SUCCESS || height != CL_SUCCESS)
            return error_.fail(RESULT_OPENCL_ERROR, "Failed to clGetDeviceInfo(): %d", width | height);
    }
    chain_.pipeline.configure({.numThreads = param_.threadCount(),
                               .overlap = overlap,
                               .clProfile = clProfile,
                               .largestImage = largestImage_});
    return RESULT_OK;
}

int ChainBuilder::addStartPoint(const EndPointParam& input, BufferType type)
{
    return add("StartPoint", createEndPoint(), type, input);
}

int ChainBuilder::addHostCopy(uint32_t callerBufferType)
{
    if (callerBufferType != BUFFER_TYPE_HOST || !needsHostCopy(param_, error_))
        return RESULT_OK;
    return add("Copy", createDelay(), BufferType::Host, DelayParam{.threads = param_.threadCount()});
}

int ChainBuilder::addEndPoint()
{
    return add("EndPoint", createEndPoint(), BufferType{param_.output_buffer_type}, EndPointParam{});
}

} // namespace talvo_plexa
