#include "colorconv/color_stages.h"
#include "colorconv/lut_grid.h"
#include "kernels/common_cl_cpp.h"

namespace talvo_plexa {
namespace {

constexpr Pixel kLumaWeights = {R_2020, G_2020, B_2020};

TALVO_PLEXA_INLINE Float4 loadTwoPairs(const float* first, const float* second)
{
    return _mm_loadh_pi(Float4(_mm_loadu_si64(first)), reinterpret_cast<const __m64*>(second));
}

/// Calls `use(block, result)` with the table's result for `getInput(block)`, for every block. Finding the entries and
/// fetching them are loops of their own, so that many fetches are under way at once.
template <class GetInput, class Use>
TALVO_PLEXA_INLINE void lookUp(PixelRun run, const float* table, const LutGrid grid, GetInput getInput, Use use)
{
    // One load fetches an entry with its successor. The last entry has none, and comes as the second of a pair.
    struct {
        Word4 pair;
        Word4 atEnd;
        Float4 fraction;
    } places[kMaxRunBlocks];

    for (size_t i = 0; i < run.size(); ++i) {
        const auto [index, fraction] = grid.locate(getInput(run[i]));
        const auto atEnd = Word4(index == grid.last());
        places[i] = {index + atEnd, atEnd, fraction};
    }
    for (size_t i = 0; i < run.size(); ++i) {
        const auto& [pair, atEnd, fraction] = places[i];
        const Float4 front = loadTwoPairs(table + pair[0], table + pair[1]);
        const Float4 back = loadTwoPairs(table + pair[2], table + pair[3]);
        const Float4 next = SseLanes::odds(front, back);
        use(run[i], interpolate(SseLanes::select(Float4(atEnd), next, SseLanes::evens(front, back)), next, fraction));
    }
}

float lookUp(const float* table, const LutGrid& grid, float value)
{
    const auto [index, fraction] = grid.locate(value);
    return interpolate(table[index], table[grid.advance(index, 1)], fraction);
}

constexpr auto getLuma = [](const auto& pixel) { return weightedSum(kLumaWeights, pixel); };

constexpr auto applyGain = [](auto& pixel, auto gain) {
    for (auto& channel : pixel)
        channel *= gain;
};

} // namespace

void doLookup1d4(PixelRun run, const Lut1dParam& lut)
{
    const LutGrid grid(lut);
    for (int c = 0; c < 3; ++c) {
        const auto getChannel = [c](const PixelBlock& block) { return block[c]; };
        lookUp(run, lut.tables()[c], grid, getChannel, [c](PixelBlock& block, Float4 result) { block[c] = result; });
    }
}

void doLookup1d(Pixel& pixel, const Lut1dParam& lut)
{
    pixel = perChannel([&](int c) { return lookUp(lut.tables()[c], LutGrid(lut), pixel[c]); });
}

void doLookupY4(PixelRun run, const Lut1dParam& lut)
{
    lookUp(run, lut.table_r, LutGrid(lut), getLuma, applyGain);
}

void doLookupY(Pixel& pixel, const Lut1dParam& lut)
{
    applyGain(pixel, lookUp(lut.table_r, LutGrid(lut), getLuma(pixel)));
}

} // namespace talvo_plexa
