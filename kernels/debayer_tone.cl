// The scale on which a method works: normalised values, or the curve that the build option TONE_CURVE names.
//
// On a curve the kernels take every value from the CPU's own tables, which the host hands them: first a table that
// takes each code onto the curve, then one with TABLE_STEPS entries for each unit of the curve that takes a value on
// it back to a normalised one. So a pixel can differ from the CPU's only where the two round to neighbouring entries.
#include "debayer_common.cl"

#define TONE_LINEAR 0
#define TONE_POWER 1
#define TONE_LOGARITHMIC 2

#ifndef TONE_CURVE
#define TONE_CURVE TONE_LINEAR
#endif

#define TABLE_ENTRIES 65536

#if TONE_CURVE == TONE_POWER
#define TABLE_STEPS 256.0f
#elif TONE_CURVE == TONE_LOGARITHMIC
#define TABLE_STEPS 8192.0f
#endif

typedef struct {
    Levels levels;
    global const float* tables; // Unused without a curve.
} Tone;

Tone makeTone(float black, float white, global const float* tables)
{
    const Tone tone = {makeLevels(black, white), tables};
    return tone;
}

#if TONE_CURVE == TONE_LINEAR

float toWorking(float code, Tone tone)
{
    return NORMALISE(code, tone.levels);
}

float fromWorking(float value, Tone tone)
{
    return value;
}

#else

float toWorking(float code, Tone tone)
{
    return tone.tables[(int)code];
}

// The entry nearest to the value, ties to even, as the CPU rounds.
float fromWorking(float value, Tone tone)
{
    const float position = clamp(value * TABLE_STEPS, 0.0f, TABLE_ENTRIES - 1.0f);
    return tone.tables[TABLE_ENTRIES + (int)rint(position)];
}

#endif

float3 toOutput(float3 pixel, Tone tone)
{
    return (float3)(fromWorking(pixel.x, tone), fromWorking(pixel.y, tone), fromWorking(pixel.z, tone));
}
