// The curve from ZELT codes to linear values: a straight toe, then an exponential up to the largest value.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace talvo_plexa {

struct CurvePoint {
    uint16_t code, value;
};

template <size_t kEntries>
struct CurveTable {
    /// The toe ends with code `lastOfToe`. The `pinned` points hold over the formula.
    CurveTable(size_t lastOfToe, std::span<const CurvePoint> pinned)
    {
        // Whatever the precision, the formulas take 16-bit codes.
        constexpr size_t kCodeStep = 65536 / kEntries;

        for (size_t code = 0; code < kEntries; ++code) {
            const size_t fine = code * kCodeStep;
            const double exponential = 152.19968 * std::exp(0.0015186795 * static_cast<double>(fine) / 16) + 248.61688;
            values[code] = static_cast<uint16_t>(
                code <= lastOfToe ? 368 + (fine + 2) / 40 : std::min<size_t>(std::lround(exponential), UINT16_MAX));
        }
        for (const CurvePoint& point : pinned)
            values[point.code] = point.value;
    }

    std::array<uint16_t, kEntries> values;
};

} // namespace talvo_plexa
