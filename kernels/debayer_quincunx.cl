// Interpolating green where it is known on every other square of a chessboard.
#include "debayer_common.cl"

// The side of a patch in private memory: a cell of 2 x 2 squares, and the cells around it.
#define PATCH_SIZE 6
#define PATCH_INDEX(y, x) ((2 + (y)) * PATCH_SIZE + 2 + (x))

// Vertical and horizontal.
float2 gradientsAt(const float* gap)
{
    return fabs((float2)(gap[PATCH_SIZE] - gap[-PATCH_SIZE], gap[1] - gap[-1]));
}

// Green at a square of a patch that has none, mainly along the direction in which it changes less.
float interpolateGreen(const float* gap)
{
    const float2 activity = 2.0f * gradientsAt(gap) + gradientsAt(gap - PATCH_SIZE - 1) +
                            gradientsAt(gap - PATCH_SIZE + 1) + gradientsAt(gap + PATCH_SIZE - 1) +
                            gradientsAt(gap + PATCH_SIZE + 1);
    return favourCalmer(0.5f * (float2)(gap[-PATCH_SIZE] + gap[PATCH_SIZE], gap[-1] + gap[1]), activity);
}
