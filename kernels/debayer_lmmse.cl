// Directional linear minimum mean-square-error estimation of green less colour at a red or blue site.
//
// A line through a site, be it a row, a column or a diagonal, meets green and the site's colour by turns. The functions
// take pointers to the middle of such lines, and work on two lines at once, one in each lane.
#include "debayer_exact.cl"

#define WINDOW_REACH 2
#define WINDOW_SIZE (2 * WINDOW_REACH + 1)

// The samples on each side of a site on which its two kinds of estimate depend.
#define LIGHT_REACH (WINDOW_REACH + 2)
#define FULL_REACH (WINDOW_REACH + 4)

typedef struct {
    float2 difference;
    float2 signalVariance;
    float2 errorVariance;
} Estimate;

// Green less colour at a sample, the missing one of the two being the mean of its neighbours.
float2 plainDifference(const float2* sample, bool isGreen)
{
    const float2 missing = 0.5f * (sample[-1] + sample[1]);
    return isGreen ? sample[0] - missing : missing - sample[0];
}

// The same, with the mean corrected by the curvature of the sample's own channel.
float2 correctedDifference(const float2* sample, bool isGreen)
{
    const float2 missing = 0.5f * (sample[-1] + sample[1]) + 0.25f * (2.0f * sample[0] - sample[-2] - sample[2]);
    return isGreen ? sample[0] - missing : missing - sample[0];
}

float2 smoothThree(const float2* raw)
{
    return 0.5f * raw[0] + 0.25f * (raw[-1] + raw[1]);
}

// A Gaussian of standard deviation 2.
float2 smoothFive(const float2* raw)
{
    return 0.25138f * raw[0] + 0.221841f * (raw[-1] + raw[1]) + 0.152469f * (raw[-2] + raw[2]);
}

float2 sumOfSquares(float2 a, float2 b, float2 c, float2 d, float2 e)
{
    return a * a + b * b + c * c + d * d + e * e;
}

// Takes the smoothed differences `s` for the signal, and what the raw ones `r` add to them for noise.
Estimate estimateInWindow(const float2* s, const float2* r)
{
    const float share = 1.0f / WINDOW_SIZE;
    const float2 mean = share * (s[-2] + s[-1] + s[0] + s[1] + s[2]);
    const float2 signal = share * sumOfSquares(s[-2] - mean, s[-1] - mean, s[0] - mean, s[1] - mean, s[2] - mean);
    const float2 noise = share * sumOfSquares(s[-2] - r[-2], s[-1] - r[-1], s[0] - r[0], s[1] - r[1], s[2] - r[2]);
    const float2 gain = divideExactly(signal, noise + signal + EPSILON);
    const Estimate estimate = {mean + gain * (r[0] - mean), signal, signal - gain * signal};
    return estimate;
}

// From LIGHT_REACH samples on each side of `site`, or with `full` from FULL_REACH.
Estimate estimateAlongLines(const float2* site, bool full)
{
    float2 rawLine[2 * (WINDOW_REACH + 2) + 1], smoothLine[WINDOW_SIZE];
    float2* raw = rawLine + WINDOW_REACH + 2;
    float2* smooth = smoothLine + WINDOW_REACH;
#pragma unroll
    for (int k = -WINDOW_REACH - 2; k <= WINDOW_REACH + 2; ++k) {
        if (full)
            raw[k] = correctedDifference(site + k, k & 1);
        else if (abs(k) < LIGHT_REACH)
            raw[k] = plainDifference(site + k, k & 1);
    }
#pragma unroll
    for (int k = -WINDOW_REACH; k <= WINDOW_REACH; ++k)
        smooth[k] = full ? smoothFive(raw + k) : smoothThree(raw + k);
    return estimateInWindow(smooth, raw);
}

// Keeps a site's green between the middle two of the four greens around it.
float clampToNeighbours(float green, float4 around)
{
    const float2 lower = fmin(around.xz, around.yw), upper = fmax(around.xz, around.yw);
    const float p = fmax(lower.x, lower.y), q = fmin(upper.x, upper.y);
    return clamp(green, fmin(p, q), fmax(p, q));
}
