// An instance's life cycle, and the dry run that goes through the first half of it.

#include "control/instance.h"

#include "control/attribute.h"
#include "control/chain_builder.h"
#include "control/device.h"
#include "control/validation.h"
#include "pipeline/cpu_features.h"

namespace talvo_plexa {
namespace {

int validate(const PlexaParam& param, ErrorText& error)
{
    return param.is_development ? validateDevelopParam(param, error) : validateAdjustParam(param, error);
}

ColorOptLut colorOptOf(const PlexaParam& param)
{
    const bool developsColor = param.is_development && !param.process_mode.isDecoderOutput();
    return developsColor ? ColorOptLut(param.format, param.inputLevels()) : ColorOptLut();
}

} // namespace

int TalvoPlexaImpl::initialize(PlexaParam& param)
{
    if (isInitialized())
        return error_.fail(RESULT_INVALID_STATE, "Already initialized");
    TALVO_PLEXA_CHECK(resolveDevice(param, error_));
    if (bestInstructionSet() < InstructionSet::Sse2)
        return error_.fail(RESULT_INVALID_STATE, "SSE2 instruction set required");
    TALVO_PLEXA_CHECK(validate(param, error_));

    // The instance takes the chain only once it is whole; every other way out destroys it.
    auto chain = std::make_unique<Chain>();
    chain->colorOpt = colorOptOf(param);
    if (!chain->colorOpt.build())
        return RESULT_OUT_OF_MEMORY;
    TALVO_PLEXA_CHECK(ChainBuilder(param, *chain, error_).build(clProfileStream_));
    // A picture that covers no pixel is refused where nothing else is, yet before the chain takes any memory.
    TALVO_PLEXA_CHECK(chain->toResult(chain->pipeline.checkInitialize(param.device), error_));
    TALVO_PLEXA_CHECK(validatePictureCoverage(param, error_));
    TALVO_PLEXA_CHECK(chain->toResult(chain->pipeline.initialize(param.device, param.opencl_context), error_));
    if (profileStream_)
        chain->pipeline.enableTiming();

    param_ = param;
    chain_ = std::move(chain);
    return RESULT_OK;
}

void TalvoPlexaImpl::deinitialize()
{
    const std::unique_ptr<Chain> chain = std::move(chain_);
    if (chain && profileStream_)
        dumpProfile(profileStream_, *chain);
}

int TalvoPlexaImpl::getAttribute(PlexaParam& param, PlexaAttribute2& attribute)
{
    TALVO_PLEXA_CHECK(resolveDevice(param, error_));
    TALVO_PLEXA_CHECK(validate(param, error_));
    Chain chain;
    chain.colorOpt = colorOptOf(param);
    TALVO_PLEXA_CHECK(ChainBuilder(param, chain, error_).build(nullptr));
    TALVO_PLEXA_CHECK(validatePictureCoverage(param, error_));
    attribute = chain.attribute;
    return RESULT_OK;
}

int TalvoPlexaImpl::getAttribute(PlexaParam& param, PlexaAttribute& attribute)
{
    PlexaAttribute2 full{};
    TALVO_PLEXA_CHECK(getAttribute(param, full));
    return convertAttribute(full, attribute, error_);
}

int TalvoPlexaImpl::requireInitialized()
{
    return isInitialized() ? RESULT_OK : error_.fail(RESULT_INVALID_STATE, "Not initialized");
}

} // namespace talvo_plexa
