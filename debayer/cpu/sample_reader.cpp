#include "debayer/cpu/sample_reader.h"

#include "debayer/cpu/lines.h"
#include "debayer/cpu/mirror.h"
#include "debayer/cpu/tone_tables.h"

#include "pipeline/arithmetic.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

template <class LaneType>
struct LinearSamples {
    using Lanes = LaneType;
    float black;
    float invRange;

    auto operator()(const uint16_t* codes) const { return (Lanes::load(codes) - black) * invRange; }
};

struct ToneSamples {
    using Lanes = ScalarLanes;
    const ToneTables& tone;

    float operator()(const uint16_t* codes) const { return tone.toneForward(*codes); }
};

/// What `even` has at even columns and `odd` at odd ones, for the group at `column`.
Floats weave(int, Floats even, Floats odd)
{
    return alternate(even, odd);
}
float weave(int column, float even, float odd)
{
    return column % 2 == 0 ? even : odd;
}

} // namespace

SampleReader::SampleReader(uint32_t black, uint32_t white, const ToneTables* tone)
    : black_(static_cast<float>(black)), invRange_(1.0f / (static_cast<float>(white) - black_)), tone_(tone)
{
}

/// Calls `read(samples, i)` over `count` entries, in vectors as far as whole ones go.
template <class Read>
void SampleReader::forEachGroup(int count, Read read) const
{
    int i = 0;
    if (tone_) {
        for (const ToneSamples samples{*tone_}; i < count; ++i)
            read(samples, i);
        return;
    }
    for (const LinearSamples<SseLanes> samples{black_, invRange_}; i + kGroup <= count; i += kGroup)
        read(samples, i);
    for (const LinearSamples<ScalarLanes> samples{black_, invRange_}; i < count; ++i)
        read(samples, i);
}

void SampleReader::readDoubleBayer(const MosaicRows& src, const InputWindow& window, const InputLines& lines) const
{
    const int first = std::max(window.begin, 0);
    const int end = std::min(window.begin + window.columns, window.pictureWidth);
    const ptrdiff_t greenPitch = window.pictureWidth;
    const int offset = first - window.begin;
    forEachGroup(end - first, [=]<class Samples>(const Samples& samples, int i) {
        using Lanes = typename Samples::Lanes;
        const int c = first + i;
        const auto red = samples(src.red + c);
        const auto blue = samples(src.blue + c);
        Lanes::store(lines.green[0] + offset + i, samples(src.green + c));
        Lanes::store(lines.green[1] + offset + i, samples(src.green + greenPitch + c));
        Lanes::store(lines.colour[0] + offset + i, weave(c, red, blue));
        Lanes::store(lines.colour[1] + offset + i, weave(c, blue, red));
    });
    // Each plane mirrors on its own, which keeps the parity of a site's row and column, and so its colour.
    for (float* line : {lines.green[0], lines.green[1], lines.colour[0], lines.colour[1]})
        mirrorEdges(line, window, 1, 0);
}

void SampleReader::readSingleBayer(const MosaicRows& src, const InputWindow& window, const InputLines& lines) const
{
    const int firstPair = std::max(window.begin, 0) / 2;
    const int endPair = std::min(window.begin + window.columns, window.pictureWidth) / 2;
    const int offset = firstPair - window.begin / 2;
    forEachGroup(endPair - firstPair, [=]<class Samples>(const Samples& samples, int i) {
        using Lanes = typename Samples::Lanes;
        const int pair = firstPair + i;
        const auto first = samples(src.green + 2 * pair);
        const auto second = samples(src.green + 2 * pair + Lanes::kWidth);
        Lanes::store(lines.green[0] + offset + i, Lanes::odds(first, second));
        Lanes::store(lines.green[1] + offset + i, Lanes::evens(first, second));
        Lanes::store(lines.colour[0] + offset + i, samples(src.red + pair));
        Lanes::store(lines.colour[1] + offset + i, samples(src.blue + pair));
    });
    // The whole mosaic mirrors, so a line's entries stand for every other column, from column 0 or 1.
    mirrorEdges(lines.green[0], window, 2, 1);
    mirrorEdges(lines.green[1], window, 2, 0);
    mirrorEdges(lines.colour[0], window, 2, 0);
    mirrorEdges(lines.colour[1], window, 2, 1);
}

/// Fills the entries of `line` beyond the picture with their mirror images. Entry i stands for image column
/// window.begin + `stride` x i + `phase`.
void SampleReader::mirrorEdges(float* line, const InputWindow& window, int stride, int phase)
{
    if (window.pictureWidth == 0)
        return;
    const int entries = ceilDiv(window.columns, stride);
    const int first = ceilDiv(std::max(-window.begin, 0), stride);
    const int end = (std::min(window.begin + window.columns, window.pictureWidth) - window.begin) / stride;
    const auto mirror = [&](int i) {
        const int column = mirrorIndex(window.begin + stride * i + phase, window.pictureWidth);
        line[i] = line[(column - phase - window.begin) / stride];
    };
    for (int i = 0; i < first; ++i)
        mirror(i);
    for (int i = end; i < entries; ++i)
        mirror(i);
}

} // namespace talvo_plexa
