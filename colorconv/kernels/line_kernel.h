// One line from any input format to any output format. A run of pixels is read into a small buffer, taken through one
// stage after the other, and written; so each reader, stage and writer is a tight loop that exists once.
#pragma once

#include "colorconv/color_conv_checks.h"
#include "colorconv/cpu_line_context.h"
#include "colorconv/kernels/converters.h"
#include "colorconv/kernels/stage_chain.h"

#include <algorithm>

namespace talvo_plexa {

inline void mirror(PixelRun run)
{
    std::ranges::reverse(run);
    for (PixelBlock& block : run)
        block = perChannel([&](int c) { return _mm_shuffle_ps(block[c], block[c], _MM_SHUFFLE(0, 1, 2, 3)); });
}

/// The pixels after the last whole group.
template <class Reader, class Writer>
void tailKernel(const typename Reader::Converter& in, const typename Writer::Converter& out, uint32_t width,
                const ColorConvAdjustmentParam& param)
{
    for (uint32_t x = width - width % kGroupPixels; x < width; ++x) {
        Pixel pixel;
        Reader::readPixel(in, param.flip_h ? width - 1 - x : x, pixel);
        runStages(pixel, param);
        Writer::writePixel(out, x, pixel);
    }
}

/// Takes the whole groups of a line through `Stages`, and leaves the rest to `Tail`, which is null for an output format
/// whose lines are whole groups.
template <class Reader, class Writer, void (*Stages)(PixelRun, const ColorConvAdjustmentParam&), auto Tail>
void lineKernel(const typename Reader::Converter& in, const typename Writer::Converter& out, uint32_t width,
                const ColorConvAdjustmentParam& param)
{
    PixelBlock blocks[kMaxRunBlocks];
    const uint32_t end = width - width % kGroupPixels;
    for (uint32_t x = 0; x < end; x += kMaxRunPixels) {
        const uint32_t count = std::min(kMaxRunPixels, end - x);
        const PixelRun run(blocks, count / kBlockPixels);
        Reader::readRun(in, param.flip_h ? width - x - count : x, run);
        if (param.flip_h)
            mirror(run);
        Stages(run, param);
        Writer::writeRun(out, x, run);
    }
    if constexpr (getFormatPixelsPerGroup(Writer::kFormat) % kGroupPixels != 0)
        Tail(in, out, width, param);
}

template <VideoFormat Format>
PerPlane<std::byte*> getLine(PerPlane<std::byte*> stripe, const PerPlane<size_t>& pitch, uint32_t row)
{
    for (uint32_t p = 0; p < getPlaneCount(Format); ++p)
        stripe[p] += row * pitch[p];
    return stripe;
}

/// The `WorkerFn` that converts the line `srcRow` of the stripe in a `CpuColorConvContext`.
template <class Reader, class Writer, auto Kernel, auto KernelWithoutColorOpt = Kernel>
uint32_t lineJob(void* context, uint32_t /*threadIndex*/, uint32_t srcRow, uint32_t /*count*/)
{
    const auto& stripe = *static_cast<const CpuColorConvContext*>(context);
    const ColorConvAdjustmentParam& param = stripe.param;
    const uint32_t dstRow = param.flip_v ? stripe.rows - 1 - srcRow : srcRow;
    const CodeLevels outLevels = toCodeLevels(Writer::kFormat, param.out_black, param.out_white);
    const typename Writer::Converter out(LineSide{getLine<Writer::kFormat>(stripe.dst, stripe.dstPitch, dstRow),
                                                  outLevels.black, outLevels.white, param.rgb2yuv_matrix33});
    if (dstRow < stripe.validBegin || dstRow >= stripe.validEnd) {
        Writer::fillBlack(out, stripe.width);
        return 0;
    }

    const CodeLevels inLevels = toCodeLevels(Reader::kFormat, param.in_black, param.in_white);
    const typename Reader::Converter in(LineSide{getLine<Reader::kFormat>(stripe.src, stripe.srcPitch, srcRow),
                                                 inLevels.black, inLevels.white, param.yuv2rgb_matrix33});
    (param.copt_lut1d.enable ? Kernel : KernelWithoutColorOpt)(in, out, stripe.width, param);
    return 0;
}

} // namespace talvo_plexa
