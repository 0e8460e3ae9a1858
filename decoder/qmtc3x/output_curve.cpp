#include "decoder/qmtc3x/output_curve.h"

#include "decoder/zelt/curve_table.h"

namespace talvo_qmtc3x_dec {

std::span<const uint16_t> outputCurve()
{
    constexpr size_t kLastOfToe = 5956;
    // The format fixes the exponential part to within 4, and these entries exactly.
    static constexpr talvo_plexa::CurvePoint kPinned[] = {
        {8192, 580},    {16384, 969},   {32768, 3662},  {49152, 16414},
        {57344, 35424}, {61440, 52142}, {63858, 65530}, {63859, 65535},
    };

    static const talvo_plexa::CurveTable<65536> table(kLastOfToe, kPinned);
    return table.values;
}

} // namespace talvo_qmtc3x_dec
