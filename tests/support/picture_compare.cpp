#include "tests/support/picture_compare.h"

#include <cmath>
#include <cstring>

namespace talvo_plexa::test {
namespace {

/// How the samples of a format are stored.
enum class Samples { Float, Half, U16, U8, TenBitLittle, TenBitBig };

Samples samplesOf(VideoFormat format)
{
    switch (format) {
    case VideoFormat::RgbF32:
    case VideoFormat::RgbaF32:
    case VideoFormat::BgraF32: return Samples::Float;
    case VideoFormat::RgbF16: return Samples::Half;
    case VideoFormat::Rgba8:
    case VideoFormat::Bgra8: return Samples::U8;
    case VideoFormat::V210: return Samples::TenBitLittle;
    case VideoFormat::R210: return Samples::TenBitBig;
    default: return Samples::U16;
    }
}

bool agree(double u, double v, double allowed)
{
    if (std::isnan(u) || std::isnan(v))
        return std::isnan(u) && std::isnan(v);
    if (std::isinf(u) || std::isinf(v))
        return u == v;
    return std::fabs(u - v) <= allowed;
}

} // namespace

std::optional<std::string> findDifference(const Picture& first, const Picture& second, const Allowance& allowance,
                                          const char* firstName, const char* secondName)
{
    if (first.desc() != second.desc())
        return "the shapes differ";
    const Samples kind = samplesOf(second.format());
    const double tolerance = allowance.tolerance, integral = tolerance * allowance.codes + allowance.rounding;
    for (uint32_t p = 0; p < second.planeCount(); ++p) {
        const std::span<const uint8_t> a = first.bytes(p), b = second.bytes(p);
        const auto at = [&](auto sample, size_t i, const std::span<const uint8_t>& bytes) {
            decltype(sample) value;
            std::memcpy(&value, &bytes[i * sizeof value], sizeof value);
            return value;
        };
        const auto check = [&](double u, double v, double allowed, size_t i) -> std::optional<std::string> {
            if (agree(u, v, allowed))
                return std::nullopt;
            return "plane " + std::to_string(p) + ", sample " + std::to_string(i) + " of row bytes " +
                   std::to_string(second.lineBytes(p)) + ": " + firstName + " gives " + std::to_string(u) + ", " +
                   secondName + " " + std::to_string(v) + ", apart by more than " + std::to_string(allowed);
        };
        std::optional<std::string> difference;
        switch (kind) {
        case Samples::Float:
            for (size_t i = 0; i < a.size() / 4 && !difference; ++i) {
                const double u = at(float{}, i, a), v = at(float{}, i, b);
                difference = check(u, v, tolerance + 1e-5 * std::fabs(v), i);
            }
            break;
        case Samples::Half:
            for (size_t i = 0; i < a.size() / 2 && !difference; ++i) {
                const double u = halfToDouble(at(uint16_t{}, i, a)), v = halfToDouble(at(uint16_t{}, i, b));
                difference = check(u, v, tolerance + std::ldexp(std::fabs(v), -10) + std::ldexp(1.0, -14), i);
            }
            break;
        case Samples::U16:
            for (size_t i = 0; i < a.size() / 2 && !difference; ++i)
                difference = check(at(uint16_t{}, i, a), at(uint16_t{}, i, b), integral, i);
            break;
        case Samples::U8:
            for (size_t i = 0; i < a.size() && !difference; ++i)
                difference = check(a[i], b[i], integral, i);
            break;
        default:
            for (size_t i = 0; i < a.size() / 4 && !difference; ++i) {
                uint32_t u = at(uint32_t{}, i, a), v = at(uint32_t{}, i, b);
                if (kind == Samples::TenBitBig)
                    u = __builtin_bswap32(u), v = __builtin_bswap32(v);
                for (int field = 0; field < 3 && !difference; ++field)
                    difference = check(u >> 10 * field & 1023, v >> 10 * field & 1023, integral, 3 * i + field);
            }
        }
        if (difference)
            return difference;
    }
    return std::nullopt;
}

} // namespace talvo_plexa::test
