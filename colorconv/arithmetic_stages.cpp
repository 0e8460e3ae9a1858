// The stages without a table: the matrix and the ASC CDL.
#include "colorconv/color_stages.h"
#include "kernels/common_cl_cpp.h"

namespace talvo_plexa {
namespace {

constexpr Pixel kSaturationWeights = {SAT_COEF_709_R, SAT_COEF_709_G, SAT_COEF_709_B};
/// Slope and offset are followed by a clamp to [0, `kCdlLimit`].
constexpr float kCdlLimit = 20.0f;

constexpr uint32_t kMantissaBits = 23;
constexpr uint32_t kMantissaMask = (1u << kMantissaBits) - 1;
constexpr uint32_t kExponentBias = 127;
constexpr float kMinExponent = -126.0f;
constexpr float kMaxExponent = 126.99999f; ///< The last float below 127.
constexpr float kLn2 = 0.6931472f;

// The power function takes the three channels through each step together: a polynomial is one long chain of
// dependent operations, and three chains side by side keep the processor's units busy.

/// By Horner's rule, highest coefficient first.
template <class... Coefficients>
TALVO_PLEXA_INLINE PixelBlock evaluate(const PixelBlock& x, float highest, Coefficients... others)
{
    PixelBlock sum = perChannel([&](int) { return SseLanes::splat(highest); });
    ((sum = perChannel([&](int c) { return sum[c] * x[c] + others; })), ...);
    return sum;
}

TALVO_PLEXA_INLINE Float4 fourthPower(Float4 x)
{
    return (x * x) * (x * x);
}

TALVO_PLEXA_INLINE PixelBlock fastLog2(const PixelBlock& x)
{
    const PixelBlock m = perChannel(
        [&](int c) { return Float4((Word4(x[c]) & kMantissaMask) | kExponentBias << kMantissaBits) - 1.0f; });
    const PixelBlock high = evaluate(m, -0.009310496f, 0.05206469f, -0.13753124f, 0.2418737f, -0.34730548f);
    const PixelBlock low = evaluate(m, 0.4786848f, -0.7211659f, 1.4426899f);
    return perChannel([&](int c) {
        const Float4 exponent = toFloat((Word4(x[c]) >> kMantissaBits) - kExponentBias);
        return exponent + (low[c] * m[c] + high[c] * fourthPower(m[c]));
    });
}

/// For exponents from `kMinExponent` to `kMaxExponent`.
TALVO_PLEXA_INLINE PixelBlock fastExp2(const PixelBlock& z)
{
    const Rgb<Word4> n =
        perChannel([&](int c) { return truncate(z[c] + _mm_and_ps(Float4(z[c] >= 0.0f), SseLanes::splat(1.0f))); });
    const PixelBlock d = perChannel([&](int c) { return (toFloat(n[c]) - z[c]) * kLn2; });
    const PixelBlock low = evaluate(d, -0.1666653f, 0.4999999f, -1.0f, 1.0f);
    const PixelBlock high = evaluate(d, -0.0001413161f, 0.001329882f, -0.00830136f, 0.041657347f);
    return perChannel([&](int c) {
        const Float4 halfPower = Float4((n[c] + (kExponentBias - 1)) << kMantissaBits);
        return (low[c] + high[c] * fourthPower(d[c])) * (halfPower + halfPower);
    });
}

/// The exponents that give x to the power y. The lowest, which `fastExp2` turns into 0, stands for all below it.
TALVO_PLEXA_INLINE PixelBlock getPowerExponents(const PixelBlock& x, const Pixel& y)
{
    const PixelBlock logarithms = fastLog2(x);
    return perChannel([&](int c) {
        // The mask of a zero is a NaN, which the clamp takes to its lower end.
        return clampTo(_mm_or_ps(y[c] * logarithms[c], Float4(x[c] == 0.0f)), kMinExponent, kMaxExponent);
    });
}

template <class Value>
TALVO_PLEXA_INLINE Rgb<Value> saturateAndScale(const Rgb<Value>& pixel, float saturation, float norm)
{
    const Value luma = weightedSum(kSaturationWeights, pixel);
    return perChannel([&](int c) { return ((pixel[c] - luma) * saturation + luma) * norm; });
}

} // namespace

float fastPow(float x, float y)
{
    return fastExp2(getPowerExponents({Float4{x}}, {y}))[0][0];
}

void doAscCdl4(PixelRun run, const AscCdlParam& cdl)
{
    const float norm = cdl.asccdl_norm, inverseNorm = 1.0f / norm, saturation = cdl.sat;
    // In one loop the steps would wait for each other; short loops let the processor overlap many blocks.
    const Pixel slopes = cdl.slopes(), offsets = cdl.offsets(), powers = cdl.powers();
    for (PixelBlock& block : run)
        block = perChannel(
            [&](int c) { return clampTo(block[c] * inverseNorm * slopes[c] + offsets[c], 0.0f, kCdlLimit); });
    for (PixelBlock& block : run)
        block = getPowerExponents(block, powers);
    for (PixelBlock& block : run)
        block = fastExp2(block);
    for (PixelBlock& block : run)
        block = saturateAndScale(block, saturation, norm);
}

void doAscCdl(Pixel& pixel, const AscCdlParam& cdl)
{
    const Pixel graded = perChannel([&](int c) {
        const float value = pixel[c] / cdl.asccdl_norm * cdl.slopes()[c] + cdl.offsets()[c];
        return fastPow(ScalarLanes::max(ScalarLanes::min(value, kCdlLimit), 0.0f), cdl.powers()[c]);
    });
    pixel = saturateAndScale(graded, cdl.sat, cdl.asccdl_norm);
}

void doMatrix33x4(PixelRun run, const Matrix33Param& matrix)
{
    const Matrix33 coefficients = matrix.coefficients;
    for (PixelBlock& block : run)
        block = multiply(coefficients, block);
}

void doMatrix33(Pixel& pixel, const Matrix33Param& matrix)
{
    pixel = multiply(matrix.coefficients, pixel);
}

} // namespace talvo_plexa
