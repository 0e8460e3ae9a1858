// Division rounded to the nearest float, as on the CPU. OpenCL allows its own to be some units of the last place off,
// but requires `fma` to be exact.
#include "debayer_common.cl"

float2 divideExactly(float2 dividend, float2 divisor)
{
    const float2 quotient = dividend / divisor;
    return quotient + fma(-quotient, divisor, dividend) / divisor;
}
