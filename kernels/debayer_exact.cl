// Division and logarithm rounded to the nearest float, as on the CPU. OpenCL allows its own to be some units of the
// last place off, but requires `fma` to be exact.
#include "debayer_common.cl"

float2 divideExactly(float2 dividend, float2 divisor)
{
    const float2 quotient = dividend / divisor;
    return quotient + fma(-quotient, divisor, dividend) / divisor;
}

// A number of twice the precision: a float, and the small rest that it misses.
typedef struct {
    float value, rest;
} Wide;

Wide makeWide(float value, float rest)
{
    const Wide wide = {value, rest};
    return wide;
}

Wide addWide(Wide a, Wide b)
{
    const float sum = a.value + b.value, partOfB = sum - a.value;
    return makeWide(sum, (a.value - (sum - partOfB)) + (b.value - partOfB) + (a.rest + b.rest));
}

Wide multiplyWide(Wide a, Wide b)
{
    const float product = a.value * b.value;
    return makeWide(product, fma(a.value, b.value, -product) + (a.value * b.rest + a.rest * b.value));
}

#define WIDE_THIRD makeWide(0x1.555556p-2f, -0x1.555556p-27f)
#define WIDE_FIFTH makeWide(0x1.99999ap-3f, -0x1.99999ap-29f)
#define WIDE_LN_2 makeWide(0x1.62e430p-1f, -0x1.05c610p-29f)

// For an `x` of at least 1 that leaves the last two bits of a float unused. With x = m 2^e and s = (m - 1) / (m + 1),
// ln x = e ln 2 + 2 (s + s^3 / 3 + s^5 / 5 + ...), which converges quickly for an m near 1.
float logExactly(float x)
{
    const int e = ilogb(x * M_SQRT2_F);
    const float m = ldexp(x, -e);
    const float ratio = (m - 1.0f) / (m + 1.0f);
    const Wide s = makeWide(ratio, fma(-ratio, m + 1.0f, m - 1.0f) / (m + 1.0f));
    const Wide square = multiplyWide(s, s);

    const float z = square.value;
    const float tail = z * (1.0f / 7 + z * (1.0f / 9 + z * (1.0f / 11 + z * (1.0f / 13 + z / 15))));
    Wide series = addWide(WIDE_FIFTH, makeWide(tail, 0.0f));
    series = addWide(WIDE_THIRD, multiplyWide(square, series));
    series = addWide(makeWide(1.0f, 0.0f), multiplyWide(square, series));
    const Wide result = addWide(multiplyWide(makeWide(e, 0.0f), WIDE_LN_2), multiplyWide(addWide(s, s), series));
    return result.value + result.rest;
}
