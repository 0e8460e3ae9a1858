#include "colorconv/color_stages.h"
#include "colorconv/lut_grid.h"
#include "kernels/common_cl_cpp.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

constexpr Pixel kLumaWeights = {R_2020, G_2020, B_2020};

TALVO_PLEXA_INLINE Float4 loadTwoPairs(const float* first, const float* second)
{
    return _mm_loadh_pi(Float4(_mm_loadu_si64(first)), reinterpret_cast<const __m64*>(second));
}

TALVO_PLEXA_INLINE Float4 lookUp(const float* table, const LutGrid& grid, Float4 values)
{
    // One load fetches an entry with its successor. The last entry has none, and comes as the second of a pair.
    const auto [index, fraction] = grid.locate(values);
    const auto atEnd = index == grid.last();
    const Word4 pair = index + Word4(atEnd);
    const Float4 front = loadTwoPairs(table + pair[0], table + pair[1]);
    const Float4 back = loadTwoPairs(table + pair[2], table + pair[3]);
    const Float4 next = SseLanes::odds(front, back);
    return interpolate(SseLanes::select(Float4(atEnd), next, SseLanes::evens(front, back)), next, fraction);
}

float lookUp(const float* table, const LutGrid& grid, float value)
{
    const auto [index, fraction] = grid.locate(value);
    return interpolate(table[index], table[grid.advance(index, 1)], fraction);
}

template <class Value>
TALVO_PLEXA_INLINE void applyLumaGain(Rgb<Value>& pixel, const float* table, const LutGrid& grid)
{
    const Value gain = lookUp(table, grid, weightedSum(kLumaWeights, pixel));
    for (Value& channel : pixel)
        channel *= gain;
}

} // namespace

void doLookup1d4(PixelRun run, const Lut1dParam& lut)
{
    const LutGrid grid(lut);
    const Rgb<const float*> tables = lut.tables();
    for (PixelBlock& block : run) {
        for (int c = 0; c < 3; ++c)
            block[c] = lookUp(tables[c], grid, block[c]);
    }
}

void doLookup1d(Pixel& pixel, const Lut1dParam& lut)
{
    pixel = perChannel([&](int c) { return lookUp(lut.tables()[c], LutGrid(lut), pixel[c]); });
}

void doLookupY4(PixelRun run, const Lut1dParam& lut)
{
    const LutGrid grid(lut);
    for (PixelBlock& block : run)
        applyLumaGain(block, lut.table_r, grid);
}

void doLookupY(Pixel& pixel, const Lut1dParam& lut)
{
    applyLumaGain(pixel, lut.table_r, LutGrid(lut));
}

} // namespace talvo_plexa
