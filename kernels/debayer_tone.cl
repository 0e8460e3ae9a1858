// The scale on which a method works: normalised values, or the curve that the build option TONE_CURVE names.
#include "debayer_exact.cl"

#define TONE_LINEAR 0
#define TONE_POWER 1
#define TONE_LOGARITHMIC 2

#ifndef TONE_CURVE
#define TONE_CURVE TONE_LINEAR
#endif

// toCurve takes a code onto the curve, and FROM_CURVE takes one value or a vector back to codes. The CPU's inverse
// table has TABLE_STEPS entries for each unit of the curve.
#if TONE_CURVE == TONE_POWER

#define GAMMA 2.2222223f
#define TABLE_STEPS 256.0f
#define FROM_CURVE(value) exp2(log2(value) * GAMMA)

float toCurve(float code)
{
    return exp2(log2(code) / GAMMA);
}

#elif TONE_CURVE == TONE_LOGARITHMIC

#define TOE 256.0f
#define TABLE_STEPS 8192.0f
#define FROM_CURVE(value) ((exp(value) - 1.0f) * TOE)

float toCurve(float code)
{
    return logExactly(1.0f + code / TOE);
}

#endif

#if TONE_CURVE == TONE_LINEAR

float toWorking(float code, Levels levels)
{
    return NORMALISE(code, levels);
}

float toNormalised(float value, Levels levels)
{
    return value;
}

float3 toOutput(float3 pixel, Levels levels)
{
    return pixel;
}

#else

#define LAST_TABLE_ENTRY 65535.0f
#define ALMOST_HALF 0.47f

float toWorking(float code, Levels levels)
{
    return toCurve(code);
}

float toNormalised(float value, Levels levels)
{
    return NORMALISE(FROM_CURVE(value), levels);
}

float3 toTablePosition(float3 pixel)
{
    return clamp(pixel * TABLE_STEPS, 0.0f, LAST_TABLE_ENTRY);
}

float3 fromTablePosition(float3 position, Levels levels)
{
    return NORMALISE(FROM_CURVE(position / TABLE_STEPS), levels);
}

// Rounds as the CPU's table does, a pixel whose last bits may differ from the CPU's. Almost half-way between two
// entries the CPU may then have taken either, so there the value stays where it is, which halves the largest
// difference.
float3 toOutput(float3 pixel, Levels levels)
{
    const float3 position = toTablePosition(pixel), entry = rint(position);
    return fromTablePosition(select(entry, position, fabs(position - entry) > ALMOST_HALF), levels);
}

#endif
