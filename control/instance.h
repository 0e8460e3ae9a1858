#pragma once

#include "control/chain.h"
#include "control/color_blocks.h"
#include "control/plexa_param.h"
#include "control/result.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

namespace talvo_plexa {

constexpr char kVersion[] = "1.0.0.01010_000";

/// The object behind each of the three public handles. The public header documents its operations.
///
/// They may throw when memory is short, and leave the instance as it was; handles call them through `guarded`.
class TalvoPlexaImpl {
public:
    /// Runs an operation, and turns an exception into a return code and a text.
    template <class Operation>
    int guarded(Operation operation)
    {
        try {
            return operation();
        } catch (const std::bad_alloc&) {
            return error_.fail(RESULT_OUT_OF_MEMORY, "Insufficient memory");
        } catch (const std::exception& exception) {
            return error_.fail(RESULT_INTERNAL_ERROR, "Internal error: %s", exception.what());
        }
    }

    const char* getLastError() const { return error_.c_str(); }

    // Life cycle: instance.cpp

    template <class Control>
    int initialize(const Control* control, const PlexaControlResizer* resizer, const PlexaControlColorConv* colorConv)
    {
        PlexaParam param;
        TALVO_PLEXA_CHECK(readControl(control, resizer, colorConv, param));
        return initialize(param);
    }
    bool isInitialized() const { return chain_ != nullptr; }
    void deinitialize();

    template <class Control, class Attribute>
    int getAttribute(const Control* control, const PlexaControlResizer* resizer, const PlexaControlColorConv* colorConv,
                     Attribute* attribute)
    {
        TALVO_PLEXA_CHECK(requirePointer(attribute, "Attribute", error_));
        PlexaParam param;
        TALVO_PLEXA_CHECK(readControl(control, resizer, colorConv, param));
        return getAttribute(param, *attribute);
    }

    // Frames: frame.cpp

    int develop(const PlexaBuffer* input, const PlexaBuffer* output);
    int adjust(const PlexaBuffer* input, const PlexaBuffer* output);

    // Queries: queries.cpp

    int getBitstreamGroup(const void* bitstream, uint32_t size, BITSTREAM_GROUP* group);
    int getBitstreamType(const void* bitstream, uint32_t size, BITSTREAM_TYPE* type);
    int getBitstreamSize(const void* bitstream, uint32_t resolution, uint32_t quality, uint32_t* size);
    int getBitstreamSize(const void* bitstream, const ImageSizeInfo* imageSize, uint32_t resolution, uint32_t quality,
                         uint32_t* size);
    int isDeviceSupported(DEVICE_MODE mode, void* device, bool* supported);
    int isSharpnessSupported(bool* supported);
    int isWLmodeSupported(bool* supported);

    // Setters: setters.cpp

    int setKelvin(uint32_t kelvin) { return setKelvin(kelvin, param_.white_balance.mode); }
    int setKelvin(uint32_t kelvin, uint32_t mode)
    {
        return setWhiteBalance({.mode = mode, .baseKelvin = kelvin, .targetKelvin = kelvin, .wlWeight = 1.0f});
    }
    int setWhiteBalance(const WhiteBalanceSetting& setting);
    int setWhiteBalanceGain(bool valid, float red, float green, float blue);
    int setSharpness(int32_t sharpness);
    int setProcessMode(ProcessMode mode);
    int setOutputOrigin(uint32_t origin);
    int setMarkerSetting(float intensity, float blanking);
    int setParameter(const PlexaControlColorConv* colorConv);

    // Profiling: profile.cpp

    int enableProfile(FILE* stream);
    int enableClProfile(FILE* stream);
    int disableClProfile();

private:
    /// The refusals that come before validation, one of them without a text.
    template <class Control>
    int readControl(const Control* control, const PlexaControlResizer* resizer, const PlexaControlColorConv* colorConv,
                    PlexaParam& param)
    {
        TALVO_PLEXA_CHECK(requirePointer(control, "Control", error_));
        param = makePlexaParam(*control, resizer, colorConv);
        if (param.device_mode == DEVICE_MODE_METAL)
            return RESULT_INVALID_PARAMETER;
        if constexpr (kNamesGroup<Control>) {
            if (param.format.getType() == BitstreamFormat::kNoType) {
                const ImageSizeInfo& size = control->image_size;
                return error_.fail(RESULT_INVALID_BITSTREAM,
                                   "bitstream_group %u with image size %u x %u and active size %u x %u names no "
                                   "bitstream type",
                                   control->bitstream_group, size.width, size.height, size.active_width,
                                   size.active_height);
            }
        }
        return RESULT_OK;
    }

    int initialize(PlexaParam& param);
    int getAttribute(PlexaParam& param, PlexaAttribute2& attribute);
    int getAttribute(PlexaParam& param, PlexaAttribute& attribute);

    int requireInitialized();
    int identifyFrame(const void* bitstream, uint32_t size, BitstreamFormat& format);
    int updateFrameMetadata(const void* bitstream);
    int checkOutputPlane(const PlexaBuffer& output, uint32_t plane);
    int runFrame(const PlexaBuffer& input, const PlexaBuffer& output);

    template <class Block>
    int setModuleParam(ICoreModule* module, const Block& block)
    {
        return chain_->toResult(chain_->pipeline.setModuleParam(module, &block), error_);
    }

    /// A colour module's block, whose levels may stand for some that 16 bits cannot hold (see kUnheldLevels).
    template <class Block>
    int setColorModuleParam(const PlexaParam& param, ICoreModule* module, const Block& block)
    {
        return wordRefusalOfUnheldLevels(param, setModuleParam(module, block), error_);
    }

    /// Gives the decoder `block`, but with the black that its gains apply around now in place of the block's own, and
    /// remembers it.
    int setDecoderParamKeepingBlack(const DecoderParam& block);
    /// The same with `black`.
    int setDecoderParam(DecoderParam block, uint32_t black);

    /// Gives some of the modules their blocks for `param`.
    using Update = int (TalvoPlexaImpl::*)(const PlexaParam& param);
    int updateColorConv(const PlexaParam& param);
    int updateColorModules(const PlexaParam& param);
    int updatePixelEffect(const PlexaParam& param);
    /// Makes `changed` the instance's parameters if the modules accept it, and else gives them the old ones back.
    int adopt(const PlexaParam& changed, Update update);

    void dumpProfile(FILE* stream, const Chain& chain);

    ErrorText error_;
    PlexaParam param_;
    std::unique_ptr<Chain> chain_; ///< Present exactly while the instance is initialised.
    FILE* profileStream_ = nullptr;
    FILE* clProfileStream_ = nullptr;
};

} // namespace talvo_plexa
