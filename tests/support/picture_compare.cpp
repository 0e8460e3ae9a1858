/*
 * Finds the first sample at which two pictures part by more than they may. The format of the
 * second picture decides how the bytes of both are read, and the Allowance is turned once into a
 * limit for plain integer samples and one for filtered chroma. Each plane is then walked in order,
 * with agree() judging a pair and `check` wording the message; the loops stop as soon as a message
 * exists.
 */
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
    // Formats not named above, Bitstream among them, are read as 16-bit codes.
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
    // Equal shapes give equal plane sizes, so one index below is valid in both.
    if (first.desc() != second.desc())
        return "the shapes differ";
    const Samples kind = samplesOf(second.format());
    // With tolerance 0.001, 1023 codes and rounding 1, integer samples may part by 2.023 codes.
    // Taps of 1.45 raise that to 1.45 * 2.023 + 1, about 3.93, for filtered chroma.
    const double tolerance = allowance.tolerance, integral = tolerance * allowance.codes + allowance.rounding;
    const double filtered = allowance.chromaTaps > 0 ? allowance.chromaTaps * integral + 1 : integral;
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
                // The margin scales with the second picture's sample. It is NaN or infinite when v
                // is, which does not matter because agree() settles those cases before it looks at
                // the margin.
                difference = check(u, v, tolerance + 1e-5 * std::fabs(v), i);
            }
            break;
        case Samples::Half:
            for (size_t i = 0; i < a.size() / 2 && !difference; ++i) {
                const double u = halfToDouble(at(uint16_t{}, i, a)), v = halfToDouble(at(uint16_t{}, i, b));
                // At v = 1 this adds 2^-10 + 2^-14, about 0.00104, to the tolerance.
                difference = check(u, v, tolerance + std::ldexp(std::fabs(v), -10) + std::ldexp(1.0, -14), i);
            }
            break;
        case Samples::U16: {
            const double allowed = second.format() == VideoFormat::Yuv422U16 && p != 0 ? filtered : integral;
            for (size_t i = 0; i < a.size() / 2 && !difference; ++i)
                difference = check(at(uint16_t{}, i, a), at(uint16_t{}, i, b), allowed, i);
            break;
        }
        case Samples::U8:
            for (size_t i = 0; i < a.size() && !difference; ++i)
                difference = check(a[i], b[i], integral, i);
            break;
        default:
            for (size_t i = 0; i < a.size() / 4 && !difference; ++i) {
                uint32_t u = at(uint32_t{}, i, a), v = at(uint32_t{}, i, b);
                // at() reads words in the host's byte order, so big-endian ones are swapped before
                // their fields can be shifted out.
                if (kind == Samples::TenBitBig)
                    u = __builtin_bswap32(u), v = __builtin_bswap32(v);
                // v210's fields alternate chroma and luma (Cb Y Cr Y ...), six of each in a group of four words.
                for (size_t field = 3 * i; field < 3 * i + 3 && !difference; ++field) {
                    // `field` counts through the whole plane, three to a word, so its parity tells
                    // chroma from luma: field 7 is in word 2 at shift 10 and, being odd, is luma.
                    const bool chroma = kind == Samples::TenBitLittle && field % 2 == 0;
                    const int shift = 10 * static_cast<int>(field - 3 * i);
                    difference = check(u >> shift & 1023, v >> shift & 1023, chroma ? filtered : integral, field);
                }
                if (!difference && u >> 30 != v >> 30)
                    difference = "plane " + std::to_string(p) + ", word " + std::to_string(i) + ": " + firstName +
                                 " sets its top bits to " + std::to_string(u >> 30) + ", " + secondName + " to " +
                                 std::to_string(v >> 30);
            }
        }
        if (difference)
            return difference;
    }
    return std::nullopt;
}

} // namespace talvo_plexa::test
