// Changes between frames. Each builds the affected modules' blocks from a changed copy of the parameters, as chain
// assembly would, and keeps the copy only when the modules have accepted it.

#include "control/color_blocks.h"
#include "control/instance.h"
#include "control/stage_blocks.h"
#include "control/validation.h"

namespace talvo_plexa {

int TalvoPlexaImpl::setWhiteBalance(const WhiteBalanceSetting& setting)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    TALVO_PLEXA_CHECK(validateWlWeight(setting, error_));
    if (setting == param_.white_balance)
        return RESULT_OK;
    TALVO_PLEXA_CHECK(validateWhiteBalanceMode(setting.mode, param_.format, error_));

    PlexaParam changed = param_;
    changed.white_balance = setting;
    const DecoderParam held = chain_->decoderBlock;
    TALVO_PLEXA_CHECK(setDecoderParamKeepingBlack(makeDecoderParam(changed)));
    const int result = adopt(changed, &TalvoPlexaImpl::updateColorConv);
    if (result != RESULT_OK) {
        // Frames must not go on with gains of a setting that the instance has not taken.
        const ErrorText refusal = error_;
        guarded([&] { return setDecoderParamKeepingBlack(held); });
        error_ = refusal;
    }
    return result;
}

int TalvoPlexaImpl::setWhiteBalanceGain(bool valid, float red, float green, float blue)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    return setDecoderParamKeepingBlack(makeDecoderParamWithGain(param_, valid, red, green, blue));
}

int TalvoPlexaImpl::setDecoderParamKeepingBlack(const DecoderParam& block)
{
    // The gains apply around the black of the first stage that reads the decoder's codes: that of initialize() for a
    // demosaic or a rescale, whatever colour control has come since, and else the one that updateColorModules() gave.
    return setDecoderParam(block, chain_->decoderBlock.blackLevel);
}

int TalvoPlexaImpl::setDecoderParam(DecoderParam block, uint32_t black)
{
    block.blackLevel = black;
    TALVO_PLEXA_CHECK(setModuleParam(chain_->decoderModule, block));
    chain_->decoderBlock = block;
    return RESULT_OK;
}

int TalvoPlexaImpl::setSharpness(int32_t sharpness)
{
    constexpr int32_t kSoftest = -300, kSharpest = 500;
    TALVO_PLEXA_CHECK(requireInitialized());
    if (!chain_->sharpnessModule)
        return error_.fail(RESULT_NOT_IDENTIFIABLE, "Sharpness not supported for specified initialization parameters");
    if (sharpness < kSoftest || sharpness > kSharpest)
        return error_.fail(RESULT_INVALID_PARAMETER, "Sharpness value more than %d or less than %d is not supported",
                           kSharpest, kSoftest);
    return setModuleParam(chain_->sharpnessModule, makeSharpnessParam(param_, sharpness));
}

int TalvoPlexaImpl::setProcessMode(ProcessMode mode)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    if (mode.isDecoderOutput() || param_.process_mode.isDecoderOutput())
        return error_.fail(RESULT_INVALID_STATE, "Cannot switch decoder output mode");
    TALVO_PLEXA_CHECK(validateMatrixChoice(mode, param_.format, error_));
    if (mode == param_.process_mode)
        return RESULT_OK;

    PlexaParam changed = param_;
    changed.process_mode = mode;
    return adopt(changed, &TalvoPlexaImpl::updateColorConv);
}

int TalvoPlexaImpl::setOutputOrigin(uint32_t origin)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    if (!chain_->colorConvModule)
        return error_.fail(RESULT_INTERNAL_ERROR, "Internal error at setOutputOrigin");
    if (origin == param_.output_origin)
        return RESULT_OK;

    PlexaParam changed = param_;
    changed.output_origin = origin;
    return adopt(changed, &TalvoPlexaImpl::updateColorConv);
}

int TalvoPlexaImpl::setMarkerSetting(float intensity, float blanking)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    if (!param_.scaling.hasMarker())
        return error_.fail(RESULT_INTERNAL_ERROR, "Marker is not enabled");
    if (intensity == param_.scaling.markerIntensity && blanking == param_.scaling.blankingLevel)
        return RESULT_OK;

    PlexaParam changed = param_;
    changed.scaling.markerIntensity = intensity;
    changed.scaling.blankingLevel = blanking;
    return adopt(changed, &TalvoPlexaImpl::updatePixelEffect);
}

int TalvoPlexaImpl::setParameter(const PlexaControlColorConv* colorConv)
{
    TALVO_PLEXA_CHECK(requireInitialized());
    if (!param_.color_conv)
        return error_.fail(RESULT_INVALID_STATE, "Color adjustment not enabled");
    if (!colorConv)
        return error_.fail(RESULT_INVALID_PARAMETER, "Invalid color adjustment parameter");
    if (!param_.is_development && colorConv->input_format != param_.color_conv->input_format)
        return error_.fail(RESULT_INVALID_PARAMETER, "Cannot change input_format parameter");
    if (colorConv->output_format != param_.color_conv->output_format)
        return error_.fail(RESULT_INVALID_PARAMETER, "Cannot change output_format parameter");

    PlexaParam changed = param_;
    changed.color_conv = *colorConv;
    TALVO_PLEXA_CHECK(validateLevels(changed, error_));
    // A chain whose 4:2:2 stage caps its chroma cannot widen it; any other white is the colour stage's to judge.
    if (chain_->largestOutputCode < UINT16_MAX && changed.outputLevels().white > chain_->largestOutputCode)
        return error_.fail(RESULT_INVALID_PARAMETER, "Cannot change out_white parameter to more than %u",
                           chain_->largestOutputCode);
    return adopt(changed, &TalvoPlexaImpl::updateColorModules);
}

int TalvoPlexaImpl::updateColorConv(const PlexaParam& param)
{
    if (!chain_->colorConvModule)
        return RESULT_OK;
    return withColorConvParam(param, chain_->colorOpt, chain_->log2LinearModule != nullptr, [&](const auto& block) {
        return setColorModuleParam(param, chain_->colorConvModule, block);
    });
}

int TalvoPlexaImpl::updateColorModules(const PlexaParam& param)
{
    // A colour conversion that reads the decoder's codes subtracts the black in force: the gains move with it.
    const uint32_t black = param.inputLevels().black;
    if (chain_->colorReadsDecodedCodes && black != chain_->decoderBlock.blackLevel)
        TALVO_PLEXA_CHECK(setDecoderParam(chain_->decoderBlock, black));
    if (chain_->log2LinearModule)
        TALVO_PLEXA_CHECK(setColorModuleParam(param, chain_->log2LinearModule, makeLog2LinearParam(param)));
    TALVO_PLEXA_CHECK(updateColorConv(param));
    if (chain_->formatConvModule)
        TALVO_PLEXA_CHECK(setColorModuleParam(param, chain_->formatConvModule, makeFormatConvParam(param)));
    // Levels that no colour module reads are judged as the chain's assembly judged them.
    if (param.is_development && !chain_->colorReadsDecodedCodes)
        return validateDecodedCodeLevels(param, error_);
    return RESULT_OK;
}

int TalvoPlexaImpl::updatePixelEffect(const PlexaParam& param)
{
    return setModuleParam(chain_->pixelEffectModule, makePixelEffectParam(param));
}

int TalvoPlexaImpl::adopt(const PlexaParam& changed, Update update)
{
    const int result = guarded([&] { return (this->*update)(changed); });
    if (result == RESULT_OK) {
        param_ = changed;
        return RESULT_OK;
    }

    // The change may have got half-way: a device may hold a part of it, and the modules ahead of the one that refused
    // it hold tables that the caller is now free to release.
    const ErrorText refusal = error_;
    guarded([&] { return (this->*update)(param_); });
    error_ = refusal;
    return result;
}

} // namespace talvo_plexa
