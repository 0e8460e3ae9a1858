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
