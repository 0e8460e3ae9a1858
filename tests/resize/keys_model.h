// The free-size resize in double precision, one pixel at a time.
#pragma once

#include "pipeline/rect.h"
#include "tests/support/picture.h"

#include <algorithm>
#include <cmath>

namespace talvo_plexa::test {

inline double keysKernel(double distance)
{
    const double t = std::abs(distance);
    return t < 1 ? 1.5 * t * t * t - 2.5 * t * t + 1 : -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
}

/// Beyond the frame its edge rows and columns repeat.
inline double sampleKeys(const Picture& input, uint32_t plane, double x, double y)
{
    const int left = static_cast<int>(std::floor(x)) - 1, top = static_cast<int>(std::floor(y)) - 1;
    const int width = static_cast<int>(input.width()), height = static_cast<int>(input.height());
    double sum = 0;
    for (int j = top; j < top + 4; ++j) {
        const float* row = input.row<float>(plane, std::clamp(j, 0, height - 1));
        for (int i = left; i < left + 4; ++i)
            sum += keysKernel(x - i) * keysKernel(y - j) * row[std::clamp(i, 0, width - 1)];
    }
    return sum;
}

/// Maps `from` onto `to` in a raster of zeros, corner onto corner.
inline Picture resizeWithKeys(const Picture& input, FloatRect from, uint32_t width, uint32_t height, FloatRect to)
{
    const auto map = [](double at, double origin, double size, double fromOrigin, double fromSize) {
        return fromOrigin + (size > 1 && fromSize > 1 ? (at - origin) * (fromSize - 1) / (size - 1) : 0);
    };
    const IntRect area = roundRect(to);
    Picture output(VideoFormat::RgbF32, width, height);
    output.fill<float>([&](uint32_t p, int x, int y) {
        if (x < area.x || x >= area.x + area.width || y < area.y || y >= area.y + area.height)
            return 0.0;
        return sampleKeys(input, p, map(x, to.x, to.width, from.x, from.width),
                          map(y, to.y, to.height, from.y, from.height));
    });
    return output;
}

/// What two engines' bicubic pictures of noise no larger than 1.25 part by where they place each pixel alike: each
/// side's sum of 16 weighted samples, whose weights' magnitudes add up to 1.25 squared at most, lies within 16
/// roundings of that size of the exact sum, for the weights and the products and sums.
constexpr double kBicubicRoundingsApart = 2 * 16 * 1.25 * 1.25 * 1.25 * 0x1p-24;

/// By how much a device's bicubic picture of samples that span `range` may part from the host's, beyond what they
/// part by when both place each pixel alike, where no source position exceeds `extent`. The device divides the source
/// span by the destination's up to 2.5 units in the last place off, the host to within half of one: the scales part by
/// 3 units of their own last place, and a position by that times its distance from the origin, which is no more than
/// `extent`, and by a unit more where each side rounds the product and another where it adds the origin. The Keys
/// weights' slopes add up to 3 at most and to 0 in all, so a value moves by no more than 1.5 times `range` for each
/// pixel that a position moves, and the other axis's weights, whose magnitudes add up to 1.25 at most, scale that.
inline double devicePositionAllowance(double range, double extent)
{
    constexpr double kPositionUlps = 3 + 1 + 1, kSlope = 1.5 * 1.25;
    const double shift = std::ldexp(kPositionUlps * extent, -23);
    return 2 * kSlope * range * shift;
}

/// The largest sample of `picture` less its smallest, over every plane.
inline double sampleRange(const Picture& picture)
{
    float low = INFINITY, high = -INFINITY;
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        for (uint32_t y = 0; y < picture.height(p); ++y) {
            const float* row = picture.row<float>(p, y);
            for (uint32_t x = 0; x < picture.width(p); ++x) {
                low = std::min(low, row[x]);
                high = std::max(high, row[x]);
            }
        }
    }
    return double{high} - low;
}

inline Picture blockMeans(const Picture& input, uint32_t scaleX, uint32_t scaleY)
{
    Picture output(VideoFormat::RgbF32, input.width() / scaleX, input.height() / scaleY);
    output.fill<float>([&](uint32_t p, uint32_t x, uint32_t y) {
        double sum = 0;
        for (uint32_t i = 0; i < scaleX * scaleY; ++i)
            sum += input.row<float>(p, y * scaleY + i / scaleX)[x * scaleX + i % scaleX];
        return sum / (scaleX * scaleY);
    });
    return output;
}

} // namespace talvo_plexa::test
