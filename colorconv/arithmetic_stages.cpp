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

TALVO_PLEXA_INLINE Float4 fastLog2(Float4 x)
{
    const Word4 bits = Word4(x);
    const Float4 exponent = toFloat((bits >> kMantissaBits) - kExponentBias);
    const Float4 m = Float4((bits & kMantissaMask) | kExponentBias << kMantissaBits) - 1.0f;
    const Float4 low = ((m * 0.4786848f - 0.7211659f) * m + 1.4426899f) * m;
    const Float4 high = (((-0.009310496f * m + 0.05206469f) * m - 0.13753124f) * m + 0.2418737f) * m - 0.34730548f;
    return exponent + (low + high * ((m * m) * (m * m)));
}

/// For exponents from `kMinExponent` to `kMaxExponent`.
TALVO_PLEXA_INLINE Float4 fastExp2(Float4 z)
{
    const Word4 n = truncate(z + _mm_and_ps(Float4(z >= 0.0f), SseLanes::splat(1.0f)));
    const Float4 d = (toFloat(n) - z) * kLn2;
    const Float4 low = ((0.4999999f - 0.1666653f * d) * d - 1.0f) * d + 1.0f;
    const Float4 high = ((0.001329882f - 0.0001413161f * d) * d - 0.00830136f) * d + 0.041657347f;
    const Float4 halfPower = Float4((n + (kExponentBias - 1)) << kMantissaBits);
    return (low + high * ((d * d) * (d * d))) * (halfPower + halfPower);
}

/// The exponent that gives x to the power y. The lowest, which `fastExp2` turns into 0, stands for all below it.
TALVO_PLEXA_INLINE Float4 getPowerExponent(Float4 x, float y)
{
    // The mask of a zero is a NaN, which the clamp takes to its lower end.
    return clampTo(_mm_or_ps(y * fastLog2(x), Float4(x == 0.0f)), kMinExponent, kMaxExponent);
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
    return fastExp2(getPowerExponent(SseLanes::splat(x), y))[0];
}

void doAscCdl4(PixelRun run, const AscCdlParam& cdl)
{
    const float norm = cdl.asccdl_norm, inverseNorm = 1.0f / norm, saturation = cdl.sat;
    // In one loop the steps would wait for each other; short loops let the processor overlap many blocks.
    for (int c = 0; c < 3; ++c) {
        const float slope = cdl.slopes()[c], offset = cdl.offsets()[c], power = cdl.powers()[c];
        for (PixelBlock& block : run)
            block[c] = clampTo(block[c] * inverseNorm * slope + offset, 0.0f, kCdlLimit);
        for (PixelBlock& block : run)
            block[c] = getPowerExponent(block[c], power);
        for (PixelBlock& block : run)
            block[c] = fastExp2(block[c]);
    }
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
