#include "decoder/qmtc3/output_curve.h"

#include "decoder/zelt/curve_table.h"

namespace talvo_qmtc3_dec {

std::span<const uint16_t> outputCurve()
{
    constexpr size_t kLastOfToe = 386;
    // Where the formula lies within 0.02 of a half, and the format's table has the other neighbour.
    static constexpr talvo_plexa::CurvePoint kPinned[] = {
        {563, 606},    {676, 673},    {930, 873},    {1922, 3068},  {1961, 3240},  {2241, 4825},
        {2490, 6928},  {2516, 7197},  {2643, 8675},  {2651, 8778},  {2728, 9836},  {2784, 10687},
        {2801, 10960}, {2847, 11735}, {2969, 14073}, {3083, 16686}, {3085, 16736}, {3109, 17348},
        {3117, 17557}, {3157, 18641}, {3228, 20735}, {3267, 21985}, {3391, 26489}, {3452, 29036},
        {3562, 34270}, {3589, 35694}, {3624, 37629}, {3646, 38899}, {3705, 42522},
    };

    static const talvo_plexa::CurveTable<4096> table(kLastOfToe, kPinned);
    return table.values;
}

} // namespace talvo_qmtc3_dec
