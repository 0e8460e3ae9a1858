#include "debayer/cpu/core.h"

#include "pipeline/prefetch.h"

namespace talvo_plexa {
namespace {

/// How far below the rows being input the source is asked for.
constexpr int kPrefetchRows = 4;

} // namespace

CoreTraits getCoreTraits(CoreKind kind)
{
    switch (kind) {
    case CoreKind::Std: return {.margin = 8, .latency = 2};
    case CoreKind::Dlm: return {.usesToneCurve = true, .margin = 16, .latency = 10};
    case CoreKind::SglStd: return {.singleBayer = true, .margin = 8, .latency = 4};
    case CoreKind::SglDlm: return {.singleBayer = true, .usesToneCurve = true, .margin = 16, .latency = 6};
    case CoreKind::Dbr8k: return {.margin = 16, .latency = 10, .scale = 2};
    }
    return {};
}

MosaicRows CoreLayout::below(const MosaicRows& src, int imageRows) const
{
    // A clip's padding can make the width odd. The last column then has no samples of its own in a single-Bayer mosaic.
    const ptrdiff_t rowPairs = imageRows / 2;
    return traits.singleBayer ? src.advanced(rowPairs * width, rowPairs * (width / 2))
                              : src.advanced(2 * rowPairs * width, rowPairs * width);
}

RgbRows CoreLayout::below(const RgbRows& dst, int imageRows) const
{
    return dst.advanced(ptrdiff_t{width} * imageRows * traits.scale * traits.scale);
}

CpuDebayerCore::CpuDebayerCore() = default;
CpuDebayerCore::~CpuDebayerCore() = default;

bool CpuDebayerCore::initialize(const CoreLayout& layout, int stripX, int stripWidth, const SampleReader& reader,
                                const ToneTables* tone)
{
    const CoreTraits& traits = layout.traits;
    layout_ = layout;
    reader_ = reader;
    writer_ = RowWriter(tone, layout.threaded);
    stripX_ = stripX;
    stripWidth_ = stripWidth;
    lineWidth_ = traits.singleBayer ? stripWidth / 2 : stripWidth;

    const bool firstStrip = stripX == 0;
    const bool lastStrip = stripX + stripWidth == layout.width;
    const int begin = firstStrip ? 0 : traits.margin / 2;
    const int end = lastStrip ? stripWidth : stripWidth - traits.margin / 2;
    return lines_.allocate(lineWidth_) && writer_.allocate({begin * traits.scale, end * traits.scale});
}

void CpuDebayerCore::reset()
{
    rowCounter_ = 0;
}

void CpuDebayerCore::process(const MosaicRows& src, const RgbRows& dst, int rows)
{
    if (rows == 0)
        return;
    // Not in `reset`: here the workers share the job, and each finds its lines in its own cache.
    if (rowCounter_ == 0)
        lines_.clear();

    const CoreTraits& traits = layout_.traits;
    const MosaicRows window = src.advanced(stripX_, traits.singleBayer ? stripX_ / 2 : stripX_);
    nextRow_ = dst.advanced(ptrdiff_t{stripX_} * traits.scale);
    for (int row = 0; row < rows; row += 2, rowCounter_ += 2) {
        if (layout_.threaded && window && row + kPrefetchRows < rows)
            prefetchRows(layout_.below(window, row + kPrefetchRows));
        advance(layout_.below(window, row), rowCounter_);
        if (rowCounter_ >= traits.latency) {
            outputLines(rowCounter_ - traits.latency);
            outputLines(rowCounter_ - traits.latency + 1);
        }
    }
}

void CpuDebayerCore::inputLines(const MosaicRows& src, const InputLines& lines) const
{
    if (layout_.traits.singleBayer)
        reader_.readSingleBayer(src, lineWidth_, lines);
    else
        reader_.readDoubleBayer(src, layout_.width, lineWidth_, lines);
}

void CpuDebayerCore::prefetchRows(const MosaicRows& src) const
{
    prefetchRow(src.red, lineWidth_);
    prefetchRow(src.blue, lineWidth_);
    prefetchRow(src.green, stripWidth_);
    if (!layout_.traits.singleBayer)
        prefetchRow(src.green + layout_.width, stripWidth_);
}

void CpuDebayerCore::finishRow()
{
    writer_.write(nextRow_);
    nextRow_ = nextRow_.advanced(ptrdiff_t{layout_.width} * layout_.traits.scale);
}

} // namespace talvo_plexa
