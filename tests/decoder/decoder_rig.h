#pragma once

#include "decoder/qmtc_decoder.h"
#include "tests/encoder/encoder.h"

#include <stdexcept>
#include <string>

namespace talvo_plexa::test {

/// The parameters that deliver `width` x `height` at a decode level for frames of a stored size.
inline DecoderParam decoderParam(const FrameFormat& format, uint32_t level, uint32_t width, uint32_t height)
{
    return {.threads = 2,
            .bitstreamType = format.type,
            .scale = level,
            .hfrSelect = true,
            .width = width,
            .height = height,
            .fullWidth = format.width,
            .fullHeight = format.height};
}

/// The parameters that deliver just `frame.planes`.
inline DecoderParam decoderParam(const EncodedFrame& frame)
{
    const uint32_t level = frame.format.planesLevel;
    return decoderParam(frame.format, level, frame.planes.width(1), frame.planes.height(0) * (level == 0 ? 2 : 1));
}

inline CommonParam commonParam(const DecoderParam& param)
{
    CommonParam common;
    common.srcDesc = {VideoFormat::Bitstream};
    common.srcDesc.plane[0] = {0, param.fullWidth, param.fullHeight};
    return common;
}

/// Drives the decoder module by hand, with the frame as source and windows onto a whole picture as destinations.
class DecoderRig {
public:
    explicit DecoderRig(const DecoderParam& param)
    {
        const CommonParam common = commonParam(param);
        initialized_ = module_->getOutputInfo(&common, &param, &info_);
        if (initialized_ == ModuleStatus::Ok)
            initialized_ = module_->initialize(&common, &param);
    }

    ModuleStatus initialized() const { return initialized_; }
    ICoreModule* operator->() const { return module_.get(); }
    std::string error() const { return module_->getErrorMessage(); }
    const ModuleOutputInfo& info() const { return info_; }

    /// `output` gets the right shape if it is empty. Throws when the stripes are not the full ones, in order.
    ModuleStatus decode(std::span<const uint8_t> frame, Picture& output)
    {
        TALVO_PLEXA_TRY(initialized_);
        if (output.planeCount() == 0)
            output = Picture(info_.desc);

        FixedVideoBuffer src, dst;
        src.planes[0] = {const_cast<uint8_t*>(frame.data()), static_cast<uint32_t>(frame.size())};
        dst.desc = info_.desc;
        for (uint32_t p = 0; p < kMaxPlanes; ++p)
            dst.planes[p].address = output.bytes(p).data();

        TALVO_PLEXA_TRY(module_->setParam(nullptr));
        for (uint32_t stripe = 0; module_->getState() != ModuleState::Idle; ++stripe) {
            TALVO_PLEXA_TRY(module_->process(nullptr, stripe == 0 ? &src : nullptr, &dst));
            for (uint32_t p = 0; p < kMaxPlanes; ++p) {
                const uint32_t rows = getStripeRows(info_.desc, p), left = output.height(p) - stripe * rows;
                if (dst.getDataLineOffset(p) != stripe * rows || dst.getDataLines(p) != std::min(rows, left) ||
                    dst.isEndOfFrame() != (left <= rows))
                    throw std::logic_error("stripe " + std::to_string(stripe) + " is out of place");
            }
        }
        return ModuleStatus::Ok;
    }

    /// Throws the error text on failure.
    Picture decode(std::span<const uint8_t> frame)
    {
        Picture output;
        if (decode(frame, output) != ModuleStatus::Ok)
            throw std::runtime_error("decoding failed: " + error());
        return output;
    }

private:
    ModulePtr module_ = createQMTCDecoder();
    ModuleOutputInfo info_;
    ModuleStatus initialized_;
};

} // namespace talvo_plexa::test
