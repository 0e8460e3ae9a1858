/*
 * Computes what each demosaic method should give, straight from its formulas in double precision,
 * as a slow reference for the optimized cores. The mosaic is first read into functions of row and
 * column, converted to the domain of the interpolation and mirrored beyond its edges. One of five
 * method functions then builds red, green and blue from these, mostly through intermediate fields
 * tabulated once by Mosaic::plane. Finally each output pixel is evaluated and converted back to
 * the linear range between black and white. A change to a core's arithmetic has to be matched
 * here.
 */
#include "tests/debayer/demosaic_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace talvo_plexa::test {
namespace {

// Keeps the ratios below defined when both of their terms are zero, as in a flat area. It is small
// enough to vanish beside real gradients.
constexpr double kEps = 0x1p-23;

/// Rows and columns computed beyond each edge of the picture: more than any method reaches.
constexpr int kApron = 16;

using Field = std::function<double(int t, int c)>;
using Rgb = std::array<Field, 3>;

/// The samples in the domain of the interpolation: greens and reds or blues, by row and column, the mosaic's mirror
/// images included.
struct Mosaic {
    // The size must be set before plane is called, since the tables are laid out from it. The
    // fields themselves may still be empty at that point.
    int width, height;
    Field green, colour;

    /// Tabulates a formula over the picture and its apron. Further out it is 0.
    Field plane(const Field& formula) const
    {
        const int columns = width + 2 * kApron, rows = height + 2 * kApron;
        // Each value is computed once, so chains of fields do not evaluate one another over and
        // over. The table is shared by the copies of the returned function, while the formula is
        // used only during this call and may capture locals by reference.
        auto values = std::make_shared<std::vector<double>>();
        for (int t = -kApron; t < height + kApron; ++t) {
            for (int c = -kApron; c < width + kApron; ++c)
                values->push_back(formula(t, c));
        }
        return [values, columns, rows](int t, int c) {
            t += kApron;
            c += kApron;
            // The zeros outside spoil the outermost values of any field built from this one, and
            // each further stage carries them inward by its own reach. The picture stays exact as
            // long as all stages together reach less than the apron.
            return t < 0 || t >= rows || c < 0 || c >= columns ? 0.0 : (*values)[t * columns + c];
        };
    }
};

/// Where a sample beyond the ends of `size` ones is read: mirrored about the first or the last, which is not repeated.
/// Where that is not far enough, the nearest one whose index has the same parity, so that a site keeps its colour.
int mirror(int index, int size)
{
    // In a row of 6, index -2 reads 2 and index 7 reads 10 - 7 = 3. Both reflections keep the
    // parity.
    if (index < 0)
        index = -index;
    if (index >= size)
        index = 2 * (size - 1) - index;
    // In a row of 2, index -3 becomes 3 and then 2 - 3 = -1, still outside, so its parity picks
    // sample 1.
    if (index < 0)
        index &= 1;
    if (index >= size)
        index = size - 1 - ((index - size + 1) & 1);
    // A row of one sample has none of odd parity, and the clamp then gives that sample.
    return std::clamp(index, 0, size - 1);
}

bool isEven(int value)
{
    // The remainder of a negative odd number is -1, so the test is against 0, which also holds in
    // the apron.
    return value % 2 == 0;
}

/// From `a` towards `b`, the further the more `againstA` outweighs `againstB`.
double blend(double a, double b, double againstA, double againstB)
{
    // With 3 against a and 1 against b, the result lies three quarters of the way to b. With
    // nothing against either it is their mean.
    return std::lerp(a, b, (againstA + kEps) / (againstA + againstB + 2 * kEps));
}

double clampToMiddle(double value, std::array<double, 4> neighbours)
{
    // Takes the array by value because it is sorted here. A value of 9 among 1, 4, 6 and 8 becomes
    // 6, so a single outlying neighbour cannot widen the limits.
    std::ranges::sort(neighbours);
    return std::clamp(value, neighbours[1], neighbours[2]);
}

// The estimated value, the variance of the smoothed samples around their mean, and the part of
// that variance which the estimate leaves unexplained.
struct Estimate {
    double value, signal, error;
};

/// The centre of the window comes first.
Estimate lmmse(const std::array<double, 5>& smooth, const std::array<double, 5>& raw)
{
    // The smoothed samples stand for the signal, and their distance from the raw ones for the
    // noise.
    double mean = 0, signal = 0, noise = 0;
    for (double s : smooth)
        mean += s / 5;
    for (int k = 0; k < 5; ++k) {
        signal += std::pow(smooth[k] - mean, 2) / 5;
        noise += std::pow(smooth[k] - raw[k], 2) / 5;
    }
    // A signal of 3 with a noise of 1 gives a gain of 0.75 and an error of 3 - 2.25 = 0.75. In a
    // flat window the gain is 0 and the estimate is the mean.
    const double gain = signal / (signal + noise + kEps);
    return {mean + gain * (raw[0] - mean), signal, signal - gain * signal};
}

Rgb doubleBayerStandard(const Mosaic& m)
{
    const Field G = m.green, C = m.colour;
    const auto gradient = [&](int upperShift, int lowerShift) {
        return m.plane([&](int t, int c) { return std::abs(G(t - 1, c + upperShift) - G(t, c + lowerShift)); });
    };
    // The greens around site (t, c) are the pixels at rows t - 1 and t and columns c - 1 and c. MD
    // is the step between two of them along the main diagonal, AD the step along the other.
    const Field MD = gradient(-1, 0), AD = gradient(0, -1);
    // The site's colour minus the green interpolated there. The diagonal with the larger weighted
    // steps gets the smaller share, and the final halving turns the sums of two greens into means.
    const Field D = m.plane([&](int t, int c) {
        const auto sum = [&](const Field& X) {
            return X(t, c - 1) + 2 * X(t, c) + X(t, c + 1) + X(t - 1, c) + X(t + 1, c);
        };
        return C(t, c) - blend(G(t, c) + G(t - 1, c - 1), G(t, c - 1) + G(t - 1, c), sum(MD), sum(AD)) / 2;
    });
    // Captures by value, since the returned functions outlive this one. Of the four sites at a
    // pixel's corners, two on a diagonal have the wanted colour. For red at (0, 0) they are (0, 0)
    // and (1, 1).
    const auto colour = [=](bool red) {
        return [=](int t, int c) {
            return G(t, c) + (isEven(t + c) == red ? D(t, c) + D(t + 1, c + 1) : D(t, c + 1) + D(t + 1, c)) / 2;
        };
    };
    return {colour(true), G, colour(false)};
}

/// Green minus each site's colour.
Field fuseDiagonals(const Mosaic& m, bool light)
{
    const Field G = m.green, C = m.colour;
    // Weighs a correction by the second difference of the centre's own plane. The light form does
    // without it and uses plain means.
    const double curve = light ? 0 : 0.25;
    // Q and P are raw differences along the diagonal from lower left to upper right, Q at the
    // greens and P at the sites. T and S are the same along the main diagonal. The two sites on
    // either side of a green along one diagonal share a colour, so their mean is meaningful.
    const Field Q = m.plane([&](int t, int c) {
        return G(t, c) - (C(t, c + 1) + C(t + 1, c)) / 2 - curve * (2 * G(t, c) - G(t - 1, c + 1) - G(t + 1, c - 1));
    });
    const Field T = m.plane([&](int t, int c) {
        return G(t, c) - (C(t, c) + C(t + 1, c + 1)) / 2 - curve * (2 * G(t, c) - G(t - 1, c - 1) - G(t + 1, c + 1));
    });
    const Field P = m.plane([&](int t, int c) {
        return (G(t, c - 1) + G(t - 1, c)) / 2 + curve * (2 * C(t, c) - C(t + 1, c - 1) - C(t - 1, c + 1)) - C(t, c);
    });
    const Field S = m.plane([&](int t, int c) {
        return (G(t - 1, c - 1) + G(t, c)) / 2 + curve * (2 * C(t, c) - C(t - 1, c - 1) - C(t + 1, c + 1)) - C(t, c);
    });

    // The centre tap and the pairs at one and two steps. They add up to 1, as in 0.5 + 2 * 0.25,
    // so a constant difference passes unchanged.
    const auto k = light ? std::array{0.5, 0.25, 0.0} : std::array{0.25138, 0.221841, 0.152469};
    // Sites and greens alternate along a diagonal, so the first neighbours come from the other
    // field and the second ones from the same field. U and V smooth P and Q, W and X smooth S and
    // T.
    const Field U = m.plane([&](int t, int c) {
        return k[0] * P(t, c) + k[1] * (Q(t - 1, c) + Q(t, c - 1)) + k[2] * (P(t - 1, c + 1) + P(t + 1, c - 1));
    });
    const Field V = m.plane([&](int t, int c) {
        return k[0] * Q(t, c) + k[1] * (P(t, c + 1) + P(t + 1, c)) + k[2] * (Q(t - 1, c + 1) + Q(t + 1, c - 1));
    });
    const Field W = m.plane([&](int t, int c) {
        return k[0] * S(t, c) + k[1] * (T(t - 1, c - 1) + T(t, c)) + k[2] * (S(t - 1, c - 1) + S(t + 1, c + 1));
    });
    const Field X = m.plane([&](int t, int c) {
        return k[0] * T(t, c) + k[1] * (S(t, c) + S(t + 1, c + 1)) + k[2] * (T(t - 1, c - 1) + T(t + 1, c + 1));
    });

    return m.plane([&](int t, int c) {
        // The smooth and the raw window use the same order of positions, which lmmse needs because
        // it compares them entry by entry.
        const auto anti = [&](const Field& site, const Field& green) {
            return std::array{site(t, c), green(t - 1, c), green(t, c - 1), site(t - 1, c + 1), site(t + 1, c - 1)};
        };
        const auto main = [&](const Field& site, const Field& green) {
            return std::array{site(t, c), green(t - 1, c - 1), green(t, c), site(t - 1, c - 1), site(t + 1, c + 1)};
        };
        const Estimate a = lmmse(anti(U, V), anti(P, Q)), b = lmmse(main(W, X), main(S, T));
        // The diagonal with the larger figure counts for less. The light form compares the signal
        // variances, the full one the remaining errors.
        return light ? blend(a.value, b.value, a.signal, b.signal) : blend(a.value, b.value, a.error, b.error);
    });
}

/// Green minus red, or green minus blue, at every site.
Field complete(const Mosaic& m, const Field& F, bool red, bool light)
{
    // A site of the other colour takes the mean of its four direct neighbours, which all have the
    // wanted one. In the light form a site's own value is smoothed with its corners, by weights of
    // 6 and four times 1 out of 10.
    return m.plane([&](int t, int c) {
        if (isEven(t + c) != red)
            return (F(t - 1, c) + F(t, c - 1) + F(t, c + 1) + F(t + 1, c)) / 4;
        const double corners = F(t - 1, c - 1) + F(t - 1, c + 1) + F(t + 1, c - 1) + F(t + 1, c + 1);
        return light ? (6 * F(t, c) + corners) / 10 : F(t, c);
    });
}

Rgb doubleBayerHighQuality(const Mosaic& m)
{
    const Field F = fuseDiagonals(m, false);
    const auto colour = [&](bool red) {
        // A pixel's centre is equally far from the four sites at its corners, so the mean of their
        // differences gives the colour there.
        return [G = m.green, D = complete(m, F, red, false)](int t, int c) {
            return G(t, c) - (D(t, c) + D(t, c + 1) + D(t + 1, c) + D(t + 1, c + 1)) / 4;
        };
    };
    return {colour(true), m.green, colour(false)};
}

Rgb doubleResolution(const Mosaic& m)
{
    const Field G = m.green, F = fuseDiagonals(m, true);
    // The green at each site is its colour plus the fused difference, held between the two middle
    // values of the four greens around it.
    const Field M = m.plane([&](int t, int c) {
        return clampToMiddle(m.colour(t, c) + F(t, c), {G(t - 1, c - 1), G(t - 1, c), G(t, c - 1), G(t, c)});
    });
    const auto gradient = [&](const Field& X, int down, int right) {
        return m.plane([&](int t, int c) { return std::abs(X(t, c) - X(t + down, c + right)); });
    };
    // K1 and K3 are vertical steps, K2 and K4 horizontal ones, taken among the greens (K1, K4) and
    // among the sites' greens (K2, K3).
    const Field K1 = gradient(G, -1, 0), K2 = gradient(M, 0, 1), K3 = gradient(M, 1, 0), K4 = gradient(G, 0, -1);
    const auto square = [](const Field& X, int t, int c) {
        return X(t, c) + X(t, c + 1) + X(t + 1, c) + X(t + 1, c + 1);
    };
    const Field green = [=](int y, int x) {
        // The divisions round towards zero, so this holds for output rows and columns from 0 up.
        // Even pairs fall on a site and odd pairs on a green: (2, 4) reads M(1, 2) and (3, 5)
        // reads G(1, 2).
        const int t = y / 2, c = x / 2;
        if (isEven(y) == isEven(x))
            return isEven(y) ? M(t, c) : G(t, c);
        // On an even row and an odd column, the greens lie above and below and the sites left and
        // right. Large vertical steps move the result towards the horizontal pair. The case after
        // this one swaps the roles.
        if (isEven(y)) {
            return blend(G(t - 1, c) + G(t, c), M(t, c) + M(t, c + 1), 2 * K1(t, c) + square(K3, t - 1, c),
                         2 * K2(t, c) + square(K4, t - 1, c)) /
                   2;
        }
        return blend(M(t, c) + M(t + 1, c), G(t, c - 1) + G(t, c), 2 * K3(t, c) + square(K1, t, c - 1),
                     2 * K4(t, c) + square(K2, t, c - 1)) /
               2;
    };
    const auto colour = [&](bool red) {
        return [green, D = complete(m, F, red, true)](int y, int x) {
            // An odd row lies between two rows of sites and an even one on a row. At y = 3, x = 4
            // the rows are 1 and 2 and the column is 2 twice, so the four terms amount to the mean
            // of two sites.
            const int t = y / 2, c = x / 2, t1 = (y + 1) / 2, c1 = (x + 1) / 2;
            return green(y, x) - (D(t, c) + D(t, c1) + D(t1, c) + D(t1, c1)) / 4;
        };
    };
    return {colour(true), green, colour(false)};
}

Rgb singleBayerStandard(const Mosaic& m)
{
    const Field G = m.green, C = m.colour;
    // Meaningful at the sites alone, where the neighbours in line are greens. The sum below
    // therefore steps diagonally, from site to site.
    const Field V = m.plane([&](int t, int c) { return std::abs(G(t + 1, c) - G(t - 1, c)); });
    const Field H = m.plane([&](int t, int c) { return std::abs(G(t, c + 1) - G(t, c - 1)); });
    const Field green = m.plane([&](int t, int c) {
        if (!isEven(t + c))
            return G(t, c);
        const auto sum = [&](const Field& X) {
            return 2 * X(t, c) + X(t - 1, c - 1) + X(t - 1, c + 1) + X(t + 1, c - 1) + X(t + 1, c + 1);
        };
        return blend(G(t - 1, c) + G(t + 1, c), G(t, c - 1) + G(t, c + 1), sum(V), sum(H)) / 2;
    });
    const Field D = m.plane([&](int t, int c) { return C(t, c) - green(t, c); });
    const auto colour = [&](int parity) {
        return [=](int t, int c) {
            // The remainder matches a parity of 1 only when t and c are not negative, which holds
            // for output pixels. Red at (2, 3) has dt = 0 and dc = 1, so it averages D(2, 2) and
            // D(2, 4). On a site of the colour all four terms are its own, which gives back the
            // sample.
            const int dt = t % 2 != parity, dc = c % 2 != parity;
            return green(t, c) + (D(t - dt, c - dc) + D(t - dt, c + dc) + D(t + dt, c - dc) + D(t + dt, c + dc)) / 4;
        };
    };
    return {colour(0), green, colour(1)};
}

Rgb singleBayerHighQuality(const Mosaic& m)
{
    const Field G = m.green, C = m.colour;
    const auto direction = [&](int dt, int dc) {
        // Green minus colour at every pixel along one direction: the green is interpolated at a
        // site and the colour at a green pixel.
        const Field E = m.plane([&](int t, int c) {
            const auto mean = [&](const Field& X) { return (X(t - dt, c - dc) + X(t + dt, c + dc)) / 2; };
            return isEven(t + c) ? mean(G) - C(t, c) : G(t, c) - mean(C);
        });
        const Field S =
            m.plane([&](int t, int c) { return (E(t - dt, c - dc) + 2 * E(t, c) + E(t + dt, c + dc)) / 4; });
        return [=](int t, int c) {
            // The centre comes first, then one step and two steps to either side, in the order
            // lmmse expects.
            const auto window = [&](const Field& X) {
                return std::array{X(t, c), X(t - dt, c - dc), X(t + dt, c + dc), X(t - 2 * dt, c - 2 * dc),
                                  X(t + 2 * dt, c + 2 * dc)};
            };
            return lmmse(window(S), window(E));
        };
    };
    const auto vertical = direction(1, 0), horizontal = direction(0, 1);
    const Field green = m.plane([&](int t, int c) {
        if (!isEven(t + c))
            return G(t, c);
        const Estimate v = vertical(t, c), h = horizontal(t, c);
        // The estimates are green minus colour, so adding the site's sample gives green. The
        // direction with the smaller signal variance gets the larger share.
        return clampToMiddle(C(t, c) + blend(v.value, h.value, v.signal, h.signal),
                             {G(t - 1, c), G(t + 1, c), G(t, c - 1), G(t, c + 1)});
    });
    // Meaningful only at the sites. The taps below skip every other row and column so as to read
    // no other pixel.
    const Field F = m.plane([&](int t, int c) { return green(t, c) - C(t, c); });
    const auto colour = [&](int parity) {
        return [=](int t, int c) {
            // The taps at offsets -2 to 2, for a pixel in line with the colour's sites and for one between them.
            constexpr double kTaps[2][5] = {{0.125, 0, 0.75, 0, 0.125}, {0, 0.5, 0, 0.5, 0}};
            double difference = 0;
            for (int i = 0; i < 5; ++i) {
                for (int j = 0; j < 5; ++j)
                    difference += kTaps[t % 2 != parity][i] * kTaps[c % 2 != parity][j] * F(t + i - 2, c + j - 2);
            }
            return green(t, c) - difference;
        };
    };
    return {colour(0), green, colour(1)};
}

// Converts codes to the domain in which a method interpolates, and back to the output's scale.
// With a curve, black and white are applied only on the way out.
struct Domain {
    ToneCurve curve;
    double black, white;

    double enter(double code) const
    {
        switch (curve) {
        case ToneCurve::Power: return std::pow(code, 0.45);
        case ToneCurve::Logarithmic: return std::log1p(code / 256);
        default: return (code - black) / (white - black);
        }
    }

    double leave(double value) const
    {
        if (curve == ToneCurve::Linear)
            return value;
        // Interpolation can overshoot. Without the lower limit a negative value would make pow
        // return NaN, and the upper limits are those of a table with 65536 entries.
        const double code = curve == ToneCurve::Power ? std::pow(std::clamp(value, 0.0, 65535.0 / 256), 1 / 0.45)
                                                      : 256 * std::expm1(std::clamp(value, 0.0, 65535.0 / 8192));
        return (code - black) / (white - black);
    }
};

/// In a single-Bayer mosaic, each field is meaningful only at the pixels that have such a sample. The mirror keeps a
/// sample's colour: in a single-Bayer mosaic by mirroring whole rows and columns, in a double-Bayer one by mirroring
/// each plane on its own. A single-Bayer mosaic of an odd width mirrors about its last pair of columns.
Mosaic readMosaic(const Picture& picture, const Domain& domain)
{
    const bool single = isSingleBayer(picture.desc());
    const int width = static_cast<int>(picture.width(kGreenPlane)), height = static_cast<int>(picture.height(0)) * 2;
    // For a width of 47 this is 46, and column 46 is read from column 2 * 45 - 46 = 44, which has
    // the same parity and thus the same kind of sample.
    const int mirroredWidth = single ? width / 2 * 2 : width;
    Mosaic m{width, height, {}, {}};
    const auto sample = [&](uint32_t plane, int row, int index) {
        return domain.enter(picture.row<uint16_t>(plane, row)[index]);
    };
    m.green = m.plane([&](int t, int c) {
        t = mirror(t, height);
        c = mirror(c, mirroredWidth);
        return sample(kGreenPlane, single ? t / 2 : t, c);
    });
    m.colour = m.plane([&](int t, int c) {
        t = mirror(t, height);
        c = mirror(c, mirroredWidth);
        // In a single-Bayer mosaic the row alone decides, even rows being red, and two columns
        // share one site. In a double-Bayer one, row and column together decide, and each column
        // has its own.
        return sample(isEven(single ? t : t + c) ? kRedPlane : kBluePlane, t / 2, single ? c / 2 : c);
    });
    return m;
}

} // namespace

Picture modelDemosaic(const Picture& mosaic, const DebayerModuleParam& param)
{
    const bool highQuality = param.mode == DebayerMode::HighQuality;
    const bool doubled = param.mode == DebayerMode::DoubleResolution;
    // Only the high quality methods interpolate on the curve. The others are linear whatever curve
    // the parameters name.
    const Domain domain{highQuality ? param.sub : ToneCurve::Linear, static_cast<double>(param.black),
                        static_cast<double>(param.white)};
    const Mosaic m = readMosaic(mosaic, domain);

    Rgb rgb;
    if (isSingleBayer(mosaic.desc()))
        rgb = highQuality ? singleBayerHighQuality(m) : singleBayerStandard(m);
    else
        rgb = doubled ? doubleResolution(m) : highQuality ? doubleBayerHighQuality(m) : doubleBayerStandard(m);

    Picture output(VideoFormat::RgbF32, m.width << doubled, m.height << doubled);
    // The fields take the row first, so x and y change places here.
    output.fill<float>([&](uint32_t plane, int x, int y) { return domain.leave(rgb[plane](y, x)); });
    return output;
}

} // namespace talvo_plexa::test
