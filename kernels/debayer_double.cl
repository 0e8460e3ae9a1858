// The double-Bayer mosaic, and the arithmetic of its standard method.
//
// Every pixel (y, x) has a green sample, and a site at its upper left corner with one more sample: red where y + x is
// even, blue where it is odd. A row of the red or the blue plane serves two rows of pixels.
#include "debayer_common.cl"

typedef struct {
    PlaneWindow red, green, blue;
    int width, rows;
} DoubleBayerWindow;

float greenCode(const DoubleBayerWindow* window, int y, int x)
{
    return windowRow(window->green, y, window->rows, window->width)[x];
}

float siteCode(const DoubleBayerWindow* window, int y, int x)
{
    return windowRow(isOddSquare(y, x) ? window->blue : window->red, y >> 1, window->rows / 2, window->width)[x];
}

// Puts a value for the colour of site (y, x) and one for the other colour in the order red, blue.
float2 asRedAndBlue(float own, float other, int y, int x)
{
    return isOddSquare(y, x) ? (float2)(other, own) : (float2)(own, other);
}

// Green at the site in the middle of 4 x 4 greens, mainly along the diagonal on which it changes less.
float interpolateSiteGreen(float4 top, float4 above, float4 below, float4 bottom)
{
    const float3 falling = fabs(above.xyz - below.yzw), rising = fabs(above.yzw - below.xyz);
    const float2 activity = (float2)(rising.x + 2.0f * rising.y + rising.z, falling.x + 2.0f * falling.y + falling.z) +
                            fabs(top.zy - above.yz) + fabs(below.zy - bottom.yz);
    return favourCalmer(0.5f * (below.yz + above.zy), activity);
}

// Pixel (y, x) from green less colour at its two upper and its two lower corners.
float3 fromCorners(float green, float2 upper, float2 lower, int y, int x)
{
    return fromDifferences(green, 0.5f * asRedAndBlue(upper.x + lower.y, upper.y + lower.x, y, x));
}
