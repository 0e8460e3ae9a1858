#pragma once

#include "control/color_opt_lut.h"
#include "control/result.h"
#include "decoder/decoder_param.h"
#include "pipeline/module_pipeline.h"

namespace talvo_plexa {

/// Everything that one configuration holds.
struct Chain {
    ColorOptLut colorOpt; ///< Outlives the modules, which read its tables.
    ModulePipeline pipeline;
    PlexaAttribute2 attribute{};
    uint32_t largestOutputCode = UINT16_MAX; ///< Less if a 4:2:2 stage caps its chroma, which it does for good.

    // The modules whose parameters can change between frames. The pipeline owns them; null for one that it lacks.
    ICoreModule* decoderModule = nullptr;
    ICoreModule* sharpnessModule = nullptr;
    ICoreModule* log2LinearModule = nullptr;
    ICoreModule* colorConvModule = nullptr;
    ICoreModule* pixelEffectModule = nullptr;
    ICoreModule* formatConvModule = nullptr;

    /// What the decoder holds: its gains may come from the white balance or straight from the host.
    DecoderParam decoderBlock{};
    /// The colour conversion is the first stage to read the decoder's codes, as at a reduced decode that nothing
    /// rescales, and takes them with the levels in force. Elsewhere a demosaic or a rescale reads them first, with the
    /// levels of initialize(). The gains apply around the black of whichever it is.
    bool colorReadsDecodedCodes = false;

    /// The public code for a status of the pipeline, whose text a failure leaves in `error`.
    int toResult(ModuleStatus status, ErrorText& error) const
    {
        if (status == ModuleStatus::Ok)
            return RESULT_OK;
        return error.fail(talvo_plexa::toResult(status), "%s", pipeline.getErrorMessage());
    }
};

} // namespace talvo_plexa
