#include "pipeline/rect.h"

#include <algorithm>
#include <cmath>

namespace talvo_plexa {
namespace {

bool isNear(float a, float b)
{
    return std::fabs(a - b) < kPixelTolerance;
}

bool isWhole(float value)
{
    return isNear(value, std::floor(value + kPixelTolerance));
}

} // namespace

int32_t saturateToInt(double value)
{
    return std::isnan(value) ? 0 : static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

IntRect roundRect(const FloatRect& rect)
{
    const double left = std::ceil(rect.x - kPixelTolerance);
    const double top = std::ceil(rect.y - kPixelTolerance);
    const double right = std::floor(rect.x + rect.width + kPixelTolerance);
    const double bottom = std::floor(rect.y + rect.height + kPixelTolerance);
    return {saturateToInt(left), saturateToInt(top), saturateToInt(right - left), saturateToInt(bottom - top)};
}

bool isSameIntegralRect(const FloatRect& a, const FloatRect& b)
{
    return isNear(a.width, b.width) && isNear(a.height, b.height) && isWhole(a.x) && isWhole(a.y) && isWhole(b.x) &&
           isWhole(b.y);
}

} // namespace talvo_plexa
