#include "debayer/cpu/sample_reader.h"

#include "debayer/cpu/lines.h"
#include "debayer/cpu/tone_tables.h"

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

float SampleReader::value(uint16_t code) const
{
    return tone_ ? ToneSamples{*tone_}(&code) : LinearSamples<ScalarLanes>{black_, invRange_}(&code);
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

void SampleReader::readDoubleBayer(const MosaicRows& src, ptrdiff_t greenPitch, int columns,
                                   const InputLines& lines) const
{
    if (!src) {
        for (float* line : {lines.green[0], lines.green[1], lines.colour[0], lines.colour[1]})
            std::fill_n(line, columns, 0.0f);
        return;
    }
    forEachGroup(columns, [=]<class Samples>(const Samples& samples, int c) {
        using Lanes = typename Samples::Lanes;
        const auto red = samples(src.red + c);
        const auto blue = samples(src.blue + c);
        Lanes::store(lines.green[0] + c, samples(src.green + c));
        Lanes::store(lines.green[1] + c, samples(src.green + greenPitch + c));
        Lanes::store(lines.colour[0] + c, weave(c, red, blue));
        Lanes::store(lines.colour[1] + c, weave(c, blue, red));
    });
}

void SampleReader::readSingleBayer(const MosaicRows& src, int columnPairs, const InputLines& lines) const
{
    if (!src)
        return;
    forEachGroup(columnPairs, [=]<class Samples>(const Samples& samples, int i) {
        using Lanes = typename Samples::Lanes;
        const auto first = samples(src.green + 2 * i);
        const auto second = samples(src.green + 2 * i + Lanes::kWidth);
        Lanes::store(lines.green[0] + i, Lanes::odds(first, second));
        Lanes::store(lines.green[1] + i, Lanes::evens(first, second));
        Lanes::store(lines.colour[0] + i, samples(src.red + i));
        Lanes::store(lines.colour[1] + i, samples(src.blue + i));
    });
}

} // namespace talvo_plexa
