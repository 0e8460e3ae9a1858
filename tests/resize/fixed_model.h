// A plain double-precision model of the fixed-ratio resizers, one output sample at a time.
#pragma once

#include "resize/filter_tables.h"
#include "tests/support/picture.h"

#include <algorithm>
#include <cmath>

namespace talvo_plexa::test {

/// A centred region, filtered or (without filters) cropped, between two bars.
struct ResizeModel {
    int width, height, regionWidth, regionHeight;
    const FilterTable* across = nullptr;
    const FilterTable* down = nullptr;
    int bar = 0;

    /// `source(x, y)` gives the samples of an input of `srcWidth` x `srcHeight`.
    template <class Source>
    double sample(Source source, int srcWidth, int srcHeight, int x, int y) const
    {
        if (y < bar || y >= height - bar)
            return 0;
        const int left = (srcWidth - regionWidth) / 2, top = (srcHeight - regionHeight) / 2;
        if (!across)
            return source(left + x, top + y);

        const bool ignoresMargin = across->outputs == 15 && srcWidth - left - regionWidth < 8;
        const int lastColumn = (ignoresMargin ? left + regionWidth : srcWidth) - 1;
        return filter(*down, y - bar, [&](int line) {
            return filter(*across, x, [&](int column) -> double {
                return source(std::clamp(left + column, 0, lastColumn), std::clamp(top + line, 0, srcHeight - 1));
            });
        });
    }

private:
    template <class Input>
    static double filter(const FilterTable& table, int output, Input input)
    {
        const FilterPhase& phase = table.phases[output % table.outputs];
        const int centre = output / table.outputs * table.inputs + phase.centre, before = (table.taps - 1) / 2;
        double x[kMaxFilterTaps], sum = 0;
        for (int tap = 0; tap < table.taps; ++tap)
            sum += phase.exactWeights[tap] * (x[tap] = input(centre - before + tap));
        return table.taps == 13 || table.taps == 17 ? cutOvershoot(x + before, sum) : sum;
    }

    static double cutOvershoot(const double* x, double value)
    {
        const double inRange = std::clamp(value, std::min({x[-1], x[0], x[1]}), std::max({x[-1], x[0], x[1]}));
        for (int k = -1; k <= 1; ++k) {
            const auto [low, high] = std::minmax({x[k - 1], x[k], x[k + 1]});
            const double standsOut = (x[k] - (x[k - 1] + x[k + 1]) / 2) * (value > inRange ? 1 : -1);
            if (standsOut >= (high - low) / 2 + 0.48828125)
                return value;
        }
        return inRange;
    }
};

constexpr uint32_t kModelBlack = 512, kModelWhite = 4608;
constexpr double kModelTolerance = 1e-5;

/// Noise in patches, some calm and some with peaks that keep their overshoot, and partly below black.
inline Picture makePatchyPicture(VideoFormat format, uint32_t width, uint32_t height)
{
    const auto level = [](uint32_t p, uint32_t x, uint32_t y) {
        return Picture::noise(p, x, y) * ((x / 97 + y / 17 + p) % 2 ? 3 : 0.3) - 0.1;
    };
    Picture picture(format, width, height);
    if (format == VideoFormat::RgbF32)
        picture.fill<float>(level);
    else
        picture.fill<uint16_t>([&](auto... at) { return kModelBlack + level(at...) * (kModelWhite - kModelBlack); });
    return picture;
}

/// A sample of either format, 16-bit ones between the levels.
inline float getLevel(const Picture& picture, uint32_t plane, uint32_t x, uint32_t y)
{
    if (picture.format() == VideoFormat::RgbF32)
        return picture.row<float>(plane, y)[x];
    return (static_cast<float>(picture.row<uint16_t>(plane, y)[x]) - kModelBlack) / (kModelWhite - kModelBlack);
}

} // namespace talvo_plexa::test
