/*
 * Wraps the modules under test in a pipeline and runs whole pictures through it. The constructor
 * registers a start point shaped like the input, addBlock() appends modules, and prepare() closes
 * the chain with the end point, so blocks have to be added before it. run() goes through
 * initialize() and prepare(), whose results are kept, and can be called for frame after frame.
 * OpenCL ends use device pictures, host ends the pictures' own memory.
 */
#include "tests/support/test_chain.h"

#include "pipeline/delay.h"
#include "pipeline/end_point.h"

#include <stdexcept>

namespace talvo_plexa::test {
namespace {

EndPointParam describeInput(const Picture& input, uint32_t stripeRows)
{
    EndPointParam param{input.format()};
    const uint32_t tallest = std::max({input.height(0), input.height(1), input.height(2)});
    for (uint32_t p = 0; p < input.planeCount(); ++p) {
        param.planeWidth[p] = input.width(p);
        param.planeHeight[p] = input.height(p);
        // A plane gets its share of the stripe: with 16 stripe rows and a tallest plane of 1080,
        // one of 540 rows gets 8. A bitstream is passed at its full size, without dividing by
        // `tallest`.
        param.planeSize[p] = input.format() == VideoFormat::Bitstream
                                 ? input.desc().plane[p].size
                                 : input.lineBytes(p) * (stripeRows * input.height(p) / tallest);
    }
    return param;
}

// Sizes are left out, because a stripe's description and a whole picture may differ in them alone.
bool hasShape(const Picture& picture, const VideoBufferDesc& desc)
{
    bool same = picture.format() == desc.format;
    for (uint32_t p = 0; p < picture.planeCount(); ++p)
        same &= picture.width(p) == desc.plane[p].width && picture.height(p) == desc.plane[p].height;
    return same;
}

} // namespace

TestChain::TestChain(const Picture& input, const ChainOptions& options) : options_(options)
{
    options_.copyInput &= input.format() != VideoFormat::Bitstream;
    needsDevice_ = isOpenCL(options.inputType) || isOpenCL(options.outputType);
    pipeline_.configure({.numThreads = options.threads, .overlap = options.overlap, .clProfile = options.clProfile});
    pipeline_.registerModule("StartPoint", createEndPoint(), options.inputType, options.inputType,
                             makeModuleParam(describeInput(input, options.stripeRows)));
}

ICoreModule* TestChain::addBlock(const char* name, ModulePtr module, BufferType src, BufferType dst, ModuleParam param)
{
    // std::exchange runs whatever the other conditions say, so a copy can come only before the
    // first block.
    if (std::exchange(empty_, false) && options_.copyInput && src == options_.inputType)
        add("Copy", createDelay(), src, DelayParam{.threads = 1});
    needsDevice_ |= isOpenCL(src) || isOpenCL(dst);
    ICoreModule* added = module.get();
    if (pipeline_.registerModule(name, std::move(module), src, dst, std::move(param)) != ModuleStatus::Ok)
        throw std::runtime_error(error());
    return added;
}

ModuleStatus TestChain::prepare()
{
    // The first result is kept, failure included, so the end point is added once.
    if (!prepared_) {
        add("EndPoint", createEndPoint(), options_.outputType, EndPointParam{});
        prepared_ = pipeline_.prepare(&memory_, &outputDesc_);
    }
    return *prepared_;
}

ModuleStatus TestChain::initialize()
{
    TALVO_PLEXA_TRY(prepare());
    if (!initialized_) {
        // Chains that stay in host memory never ask for a test device.
        const ClResource device = needsDevice_ ? testDevice() : ClResource{};
        initialized_ = pipeline_.initialize(device.device, device.context);
    }
    return *initialized_;
}

ModuleStatus TestChain::run(const Picture& input, Picture& output)
{
    TALVO_PLEXA_TRY(initialize());
    // A picture of the right shape is reused with its old bytes; a new one starts full of
    // kUnwritten.
    if (!hasShape(output, outputDesc_))
        output = Picture(outputDesc_);

    // Declared out here so that the device pictures live through runFrame() and the download.
    std::optional<DevicePicture> deviceInput, deviceOutput;
    if (isOpenCL(options_.inputType))
        deviceInput.emplace(input, options_.inputType);
    if (isOpenCL(options_.outputType))
        deviceOutput.emplace(output, options_.outputType);

    const UserBuffers in = deviceInput ? deviceInput->userBuffers() : input.userBuffers();
    const UserBuffers out = deviceOutput ? deviceOutput->userBuffers() : output.userBuffers();
    TALVO_PLEXA_TRY(pipeline_.runFrame(&in, &out));
    if (deviceOutput)
        output = deviceOutput->download();
    return ModuleStatus::Ok;
}

Picture TestChain::run(const Picture& input)
{
    Picture output;
    if (const ModuleStatus status = run(input, output); status != ModuleStatus::Ok)
        throw std::runtime_error("status " + std::to_string(static_cast<int>(status)) + ", " + error());
    return output;
}

} // namespace talvo_plexa::test
