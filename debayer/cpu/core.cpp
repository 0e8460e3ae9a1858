#include "debayer/cpu/core.h"

#include "pipeline/arithmetic.h"
#include "pipeline/prefetch.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

/// How far below the rows being input the source is asked for.
constexpr int kPrefetchRows = 4;

} // namespace

CoreTraits getCoreTraits(CoreKind kind)
{
    switch (kind) {
    case CoreKind::Std: return {.apronColumns = 4, .apronRows = 2, .latency = 2};
    case CoreKind::Dlm: return {.usesToneCurve = true, .apronColumns = 8, .apronRows = 4, .latency = 10};
    case CoreKind::SglStd: return {.singleBayer = true, .apronColumns = 4, .apronRows = 4, .latency = 4};
    case CoreKind::SglDlm:
        return {.singleBayer = true, .usesToneCurve = true, .apronColumns = 8, .apronRows = 6, .latency = 6};
    case CoreKind::Dbr8k: return {.apronColumns = 8, .apronRows = 4, .latency = 10, .scale = 2};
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

bool CpuDebayerCore::initialize(const CoreLayout& layout, int begin, int end, const SampleReader& reader,
                                const ToneTables* tone)
{
    const CoreTraits& traits = layout.traits;
    layout_ = layout;
    reader_ = reader;
    writer_ = RowWriter(tone, layout.threaded);
    begin_ = begin;
    pictureRows_ = layout.height;
    // A single-Bayer mosaic of an odd width mirrors about its last whole pair of columns.
    window_ = {begin - traits.apronColumns, end - begin + 2 * traits.apronColumns,
               traits.singleBayer ? layout.width / 2 * 2 : layout.width};
    lineWidth_ = traits.singleBayer ? ceilDiv(window_.columns, 2) : window_.columns;
    const OwnedColumns owned{traits.apronColumns * traits.scale,
                             (window_.columns - traits.apronColumns) * traits.scale};
    return lines_.allocate(lineWidth_) && writer_.allocate(owned);
}

void CpuDebayerCore::reset()
{
    rowsInput_ = 0;
}

void CpuDebayerCore::process(const MosaicRows& src, const RgbRows& dst, int rows)
{
    if (rows == 0)
        return;
    const CoreTraits& traits = layout_.traits;
    // Not in `reset`: here the workers share the job, and each finds its lines in its own cache.
    if (rowsInput_ == 0) {
        lines_.clear();
        stepRow_ = -traits.apronRows;
    }

    nextRow_ = dst.advanced(ptrdiff_t{begin_} * traits.scale);
    for (int row = 0; row < rows; row += 2) {
        if (src) {
            if (layout_.threaded && row + kPrefetchRows < rows)
                prefetchRows(layout_.below(src, row + kPrefetchRows));
            input(layout_.below(src, row), rowsInput_);
        }
        rowsInput_ += 2;
        for (; stepRow_ < rowsInput_ && canAdvance(); stepRow_ += 2) {
            advance(stepRow_);
            if (stepRow_ >= traits.latency) {
                outputLines(stepRow_ - traits.latency);
                outputLines(stepRow_ - traits.latency + 1);
            }
        }
    }
}

/// Above the picture the steps read the mirror image of the rows below its top, so they wait for those.
bool CpuDebayerCore::canAdvance() const
{
    const int needed = std::min(layout_.traits.apronRows + 2, pictureRows_);
    return stepRow_ >= 0 || std::min(rowsInput_, pictureRows_) >= needed;
}

void CpuDebayerCore::inputLines(const MosaicRows& src, const InputLines& lines) const
{
    if (layout_.traits.singleBayer)
        reader_.readSingleBayer(src, window_, lines);
    else
        reader_.readDoubleBayer(src, window_, lines);
}

void CpuDebayerCore::prefetchRows(const MosaicRows& src) const
{
    const int first = std::max(window_.begin, 0);
    const bool single = layout_.traits.singleBayer;
    const MosaicRows window = src.advanced(first, single ? first / 2 : first);
    prefetchRow(window.red, lineWidth_);
    prefetchRow(window.blue, lineWidth_);
    prefetchRow(window.green, window_.columns);
    if (!single)
        prefetchRow(window.green + layout_.width, window_.columns);
}

void CpuDebayerCore::finishRow()
{
    writer_.write(nextRow_);
    nextRow_ = nextRow_.advanced(ptrdiff_t{layout_.width} * layout_.traits.scale);
}

} // namespace talvo_plexa
