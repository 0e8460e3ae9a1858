/*
 * Computes in double precision what a colour conversion should give for each pixel, and checks a
 * converted picture against it. `matchesModel` drives the check: the input's samples become RGB
 * values, pass through the stages in a fixed order and are scaled to unrounded output samples,
 * which are compared with those read back from the output. The difference allowed is made up of
 * the format's rounding, the caller's tolerance and the rounding of some input levels. `TestLook`
 * supplies parameters with every stage on; they point into tables that it owns, so it must outlive
 * them.
 */
#include "tests/colorconv/color_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace talvo_plexa::test {
namespace {

using enum VideoFormat;

template <class Function>
Triple eachChannel(Function function)
{
    return {static_cast<double>(function(0)), static_cast<double>(function(1)), static_cast<double>(function(2))};
}

bool isYCbCr(VideoFormat f)
{
    return f == Yuv444U16 || f == Yuv422U16 || f == Yuv422U16SemiPlanar || f == V210 || f == Ayuv16;
}

/// 0 for a float format.
int getCodeBits(VideoFormat f)
{
    if (f == RgbF32 || f == RgbF16 || f == BgraF32)
        return 0;
    if (f == Rgba8 || f == Bgra8)
        return 8;
    // Ayuv16 and Argb16 store sixteen-bit fields but count as ten-bit here, so `getSamples` has to
    // bring their samples down by a factor of 64 to match.
    return f == R210 || f == R10k || f == V210 || f == Ayuv16 || f == Argb16 ? 10 : 16;
}

uint32_t readBigEndian(const uint8_t* bytes, int count)
{
    return std::accumulate(bytes, bytes + count, 0u, [](uint32_t high, uint8_t low) { return high << 8 | low; });
}

bool isOpaque(const Picture& picture, uint32_t x, uint32_t y)
{
    switch (picture.format()) {
    case Rgba8:
    case Bgra8: return picture.row<uint8_t>(0, y)[4 * x + 3] == 255;
    case RgbaU16Packed: return picture.row<uint16_t>(0, y)[4 * x + 3] == 65535;
    case BgraF32: return picture.row<float>(0, y)[4 * x + 3] == 1.0f;
    default: return true;
    }
}

Triple times(const Matrix33& m, const Triple& v)
{
    return eachChannel([&](int row) { return m[3 * row] * v[0] + m[3 * row + 1] * v[1] + m[3 * row + 2] * v[2]; });
}

/// code = value * range + zero
struct Scale {
    Triple zero, range;
    double maxCode;

    Scale(VideoFormat format, double black, double white)
        : zero{black, black, black}, range{white - black, white - black, white - black},
          maxCode((1 << getCodeBits(format)) - 1)
    {
        if (getCodeBits(format) == 0) {
            zero = {0, 0, 0};
            range = {1, 1, 1};
        } else if (isYCbCr(format)) {
            // The white level tells which depth the levels are meant for: 235 gives 255, 940 gives
            // 1023 and 60160 gives 65535. A sixteen-bit YCbCr plane can thus carry ten-bit codes,
            // with chroma centred on 512 instead of 32768.
            const double levelsMax = white <= 255 ? 255 : white <= 1023 ? 1023 : 65535;
            maxCode = format == V210 ? 1023 : levelsMax;
            // AYUV holds 10-bit codes whatever its levels.
            zero[1] = zero[2] = format == Ayuv16 ? 512 : (levelsMax + 1) / 2;
            // Video levels give chroma a wider span than luma: for 64 and 940 it is 940 * 240 /
            // 235 - 64 = 896, against 876. A black of 0 means full range, where both span up to
            // white.
            range[1] = range[2] = black != 0 ? white * 240 / 235 - black : white;
        }
    }
};

bool takesVideoLevels(VideoFormat input)
{
    return input == R10k || input == Argb16;
}

/// The 10-bit code of a level on the video scale.
double fromVideoScale(double level)
{
    // Level 64 becomes code 0 and level 940 becomes 1023, so with these levels the whole code
    // range runs from black to white.
    return (level - 64) / 876 * 1023;
}

/// The 10-bit RGB inputs hold the code of their black as a float, and their range as what remains up to their white:
/// a value may part from its exact one by this much times its distance from 1.
double getLevelRounding(VideoFormat input, const ColorConvAdjustmentParam& param)
{
    if (!takesVideoLevels(input))
        return 0;
    // The factor is a float's relative precision, 2^-23. A black level of 64 maps to code 0 and
    // adds no allowance; the further black lies from 64, the larger it gets.
    return std::abs(fromVideoScale(param.in_black)) * 0x1p-23 /
           (fromVideoScale(param.in_white) - fromVideoScale(param.in_black));
}

Triple readPixel(const Picture& input, uint32_t x, uint32_t y, const ColorConvAdjustmentParam& param)
{
    const bool remapped = takesVideoLevels(input.format());
    const auto level = [&](double code) { return remapped ? fromVideoScale(code) : code; };
    const Scale scale(input.format(), level(param.in_black), level(param.in_white));
    const Triple samples = getSamples(input, x, y);
    const Triple values = eachChannel([&](int c) { return (samples[c] - scale.zero[c]) / scale.range[c]; });
    return isYCbCr(input.format()) ? times(param.yuv2rgb_matrix33, values) : values;
}

/// Not rounded.
Triple toSamples(Triple values, const Scale& scale, const ColorConvAdjustmentParam& param)
{
    if (getCodeBits(param.output_format) == 0)
        return values;
    if (isYCbCr(param.output_format)) {
        // RGB is limited before the matrix to values whose codes lie from 0 to one past the
        // largest, since an extreme channel would otherwise shift the chroma too. With levels 64
        // and 940 in ten bits, that is -64 / 876 = -0.073 up to 960 / 876 = 1.096.
        const double low = -scale.zero[0] / scale.range[0], high = low + (scale.maxCode + 1) / scale.range[0];
        values = times(param.rgb2yuv_matrix33, eachChannel([&](int c) { return std::clamp(values[c], low, high); }));
    }
    return eachChannel(
        [&](int c) { return std::clamp(values[c] * scale.range[c] + scale.zero[c], 0.0, scale.maxCode); });
}

Triple getExpectedSamples(const Picture& input, uint32_t x, uint32_t y, const ColorConvAdjustmentParam& param)
{
    const VideoFormat format = param.output_format;
    const Scale scale(format, param.out_black, param.out_white);
    // Bars are counted in output rows, so a vertical flip doesn't move them. Their first sample is
    // 0 and not the black level. `black_lines` must not exceed the height, or the unsigned
    // subtraction wraps.
    if (y < param.black_lines || y >= input.height() - param.black_lines) {
        const double neutral = format == V210 ? 512 : isYCbCr(format) ? scale.zero[1] : 0;
        return {0, neutral, neutral};
    }
    const auto convert = [&](uint32_t at) {
        const Triple rgb = readPixel(input, param.flip_h ? input.width() - 1 - at : at,
                                     param.flip_v ? input.height() - 1 - y : y, param);
        return toSamples(applyStages(rgb, param), scale, param);
    };
    const Triple own = convert(x);
    // Where two pixels share chroma, it is that of the even output column, not an average. An odd
    // pixel keeps its own luma and takes the other two samples from its left neighbour, which is
    // found after any flip.
    if (x % 2 == 0 || (format != Yuv422U16 && format != V210))
        return own;
    const Triple left = convert(x - 1);
    return {own[0], left[1], left[2]};
}

double getRoundingError(VideoFormat format, double sample)
{
    // A half float rounds to within 2^-11 of its value. Near and below its smallest normal number,
    // 2^-14, the allowance is large enough for a result flushed to zero. For ten-bit codes the
    // extra 1/128 is half a step of a sixteen-bit code, of which 64 make one ten-bit step.
    if (format == RgbF16)
        return std::abs(sample) < 0x1.01p-14 ? 0x1.01p-14 : std::abs(sample) * 0x1p-11;
    // Ten-bit codes are rounded twice.
    return getCodeBits(format) == 0 ? 0 : getCodeBits(format) == 10 ? 0.5 + 1.0 / 128 : 0.5;
}

template <class Lut>
double getGridPosition(const Lut& lut, double value)
{
    const double low = lut.in_min, high = lut.in_max;
    // Values outside the table's range take its end entries. The range must not be empty. With 3
    // entries over 0 to 1.1, the value 0.275 lands at 0.5, halfway between the first two.
    return (std::clamp(value, low, high) - low) / (high - low) * (lut.size - 1);
}

double lookUp(const Lut1dParam& lut, const float* table, double value)
{
    const double position = getGridPosition(lut, value);
    const auto below = static_cast<uint32_t>(position);
    // A missing green or blue table falls back to the red one. At the last entry the upper
    // neighbour is held to the same entry, so nothing is read past the end.
    const float* entries = table ? table : lut.table_r;
    return std::lerp(entries[below], entries[std::min(below + 1, lut.size - 1)], position - below);
}

Triple applyLut1d(const Triple& v, const Lut1dParam& lut)
{
    if (!lut.enable)
        return v;
    return {lookUp(lut, lut.table_r, v[0]), lookUp(lut, lut.table_g, v[1]), lookUp(lut, lut.table_b, v[2])};
}

// The curve is read once, at the pixel's luma, and gives a gain for all three channels, so their
// ratios stay as they were.
Triple applyLutY(const Triple& v, const Lut1dParam& lut)
{
    const double gain = lut.enable ? lookUp(lut, lut.table_r, 0.2627 * v[0] + 0.678 * v[1] + 0.0593 * v[2]) : 1;
    return eachChannel([&](int c) { return v[c] * gain; });
}

/// The sum of a cell's eight corners, weighted by `getWeight(fractions, whether the corner is the far one per axis)`.
template <class GetWeight>
Triple applyLut3d(const Triple& v, const Lut3dParam& lut, GetWeight getWeight)
{
    if (!lut.enable)
        return v;
    const Triple position = eachChannel([&](int c) { return getGridPosition(lut, v[c]); });
    const Triple fractions = eachChannel([&](int c) { return position[c] - std::floor(position[c]); });
    Triple sum{};
    // Bit c of the corner number says whether it is the far one on axis c, so corner 5 is far in
    // red and blue. Red varies slowest in the table: in a cube of 9, point (1, 2, 3) is entry (1 *
    // 9 + 2) * 9 + 3 = 102. At the top edge a far corner is held inside the cube, where its weight
    // is 0.
    for (int corner = 0; corner < 8; ++corner) {
        const Triple far = eachChannel([&](int c) { return corner >> c & 1; });
        size_t entry = 0;
        for (int c = 0; c < 3; ++c)
            entry = entry * lut.size + std::min(static_cast<uint32_t>(std::floor(position[c]) + far[c]), lut.size - 1);
        const double weight = getWeight(fractions, far);
        sum = eachChannel([&](int c) { return sum[c] + weight * lut.table[4 * entry + c]; });
    }
    return sum;
}

double getTrilinearWeight(const Triple& fractions, const Triple& far)
{
    const Triple weights = eachChannel([&](int c) { return far[c] ? fractions[c] : 1 - fractions[c]; });
    return weights[0] * weights[1] * weights[2];
}

/// By how much the fractions of the corner's far axes all exceed those of its near ones.
double getTetrahedralWeight(const Triple& fractions, const Triple& far)
{
    const Triple upper = eachChannel([&](int c) { return far[c] ? fractions[c] : 1; });
    const Triple lower = eachChannel([&](int c) { return far[c] ? 0 : fractions[c]; });
    // For fractions 0.7, 0.4 and 0.2 the near corner weighs 1 - 0.7 = 0.3, the one far in red 0.7
    // - 0.4 = 0.3, the one far in red and green 0.4 - 0.2 = 0.2, and the far corner 0.2. The other
    // four come out negative and count as 0, which leaves the corners of one tetrahedron, with
    // weights that add up to 1.
    return std::max(0.0, std::ranges::min(upper) - std::ranges::max(lower));
}

Triple applyMatrix(const Triple& v, const Matrix33Param& matrix)
{
    return matrix.enable ? times(matrix.coefficients, v) : v;
}

Triple applyCdl(const Triple& v, const AscCdlParam& cdl)
{
    if (!cdl.enable)
        return v;
    // The offset applies to values already divided by the norm, which is multiplied back at the
    // end. Clamping at 0 comes before the power, as a negative base with a fractional exponent
    // gives NaN.
    const auto grade = [&](double value, double slope, double offset, double power) {
        return std::pow(std::clamp(value / cdl.asccdl_norm * slope + offset, 0.0, 20.0), power);
    };
    const Triple graded = {grade(v[0], cdl.slope_r, cdl.offset_r, cdl.power_r),
                           grade(v[1], cdl.slope_g, cdl.offset_g, cdl.power_g),
                           grade(v[2], cdl.slope_b, cdl.offset_b, cdl.power_b)};
    const double luma = 0.2126 * graded[0] + 0.7152 * graded[1] + 0.0722 * graded[2];
    return eachChannel([&](int c) { return (luma + (graded[c] - luma) * cdl.sat) * cdl.asccdl_norm; });
}

void setPlainHead(ColorConvAdjustmentParam& param, VideoFormat input, VideoFormat output)
{
    // Scales an 8-bit level to the format's depth: 16 gives 64 in ten bits and 4096 in sixteen.
    // Float formats have 0 bits and get 0 for both levels, which `Scale` ignores.
    const auto level = [](VideoFormat format, int code8) { return uint16_t(code8 << getCodeBits(format) >> 8); };
    param.num_threads = 1;
    param.output_format = output;
    param.in_black = level(input, 16);
    param.in_white = level(input, 235);
    param.out_black = level(output, 16);
    param.out_white = level(output, 235);
    param.yuv2rgb_matrix33 = {1, 0, 1.5748f, 1, -0.187324f, -0.468124f, 1, 1.8556f, 0};
    param.rgb2yuv_matrix33 = {0.2126f, 0.7152f, 0.0722f, -0.114572f, -0.385428f, 0.5f, 0.5f, -0.454153f, -0.045847f};
}

} // namespace

Triple getSamples(const Picture& picture, uint32_t x, uint32_t y)
{
    const auto u16 = [&](uint32_t plane, uint32_t index) { return picture.row<uint16_t>(plane, y)[index]; };
    const uint8_t* bytes = picture.row<uint8_t>(0, y);
    return eachChannel([&](int c) -> double {
        switch (picture.format()) {
        case RgbF32: return picture.row<float>(c, y)[x];
        case RgbF16: return halfToDouble(u16(c, x));
        case RgbU16:
        case Yuv444U16: return u16(c, x);
        case RgbU16Packed: return u16(0, 3 * x + c);
        case RgbaU16Packed: return u16(0, 4 * x + c);
        case Rgba8: return bytes[4 * x + c];
        case Bgra8: return bytes[4 * x + 2 - c];
        case BgraF32: return picture.row<float>(0, y)[4 * x + 2 - c];
        case Yuv422U16: return u16(c, c == 0 ? x : x / 2);
        // Cb and Cr alternate in the second plane, one pair for two pixels: columns 4 and 5 both
        // read Cb at index 4 and Cr at 5.
        case Yuv422U16SemiPlanar: return c == 0 ? u16(0, x) : u16(1, x / 2 * 2 + c - 1);
        case Ayuv16: return u16(0, 4 * x + 1 + c) / 64.0;
        case Argb16: return readBigEndian(bytes + 8 * x + 2 + 2 * c, 2) >> 6;
        // R10k leaves the lowest two bits of its word unused and R210 the highest two, hence first
        // shifts of 22 and 20.
        case R10k: return readBigEndian(bytes + 4 * x, 4) >> (22 - 10 * c) & 1023;
        case R210: return readBigEndian(bytes + 4 * x, 4) >> (20 - 10 * c) & 1023;
        case V210: {
            // Three to a word, the codes of a line run Cb Y Cr Y.
            const uint32_t code = c == 0 ? 2 * x + 1 : x / 2 * 4 + 2 * (c - 1);
            return picture.row<uint32_t>(0, y)[code / 3] >> code % 3 * 10 & 1023;
        }
        default: throw std::invalid_argument("not a colour format");
        }
    });
}

Triple applyStages(Triple rgb, const ColorConvAdjustmentParam& param)
{
    // This cube depends on its curve: with the curve off it is skipped, even if enabled itself. It
    // is also the one cube read with trilinear weights.
    if (param.copt_lut1d.enable)
        rgb = applyLut3d(applyLut1d(rgb, param.copt_lut1d), param.copt_lut3d, getTrilinearWeight);
    rgb = applyLut1d(rgb, param.log2lin_lut1d);
    rgb = applyLutY(rgb, param.input_luty);
    rgb = applyLut1d(rgb, param.input_lut1d);
    rgb = applyMatrix(rgb, param.ict_matrix33);
    rgb = applyLut1d(rgb, param.lin2log_lut1d);
    rgb = applyLut3d(rgb, param.ict_lut3d, getTetrahedralWeight);
    rgb = applyLut1d(rgb, param.ict_lut1d);
    rgb = applyCdl(rgb, param.asccdl);
    rgb = applyMatrix(rgb, param.oct_matrix33);
    rgb = applyLut1d(rgb, param.oct_lut1d);
    rgb = applyLut3d(rgb, param.oct_lut3d, getTetrahedralWeight);
    rgb = applyLut1d(rgb, param.hdr1_lut1d);
    rgb = applyLutY(rgb, param.hdr_luty);
    return applyLut1d(rgb, param.hdr2_lut1d);
}

testing::AssertionResult matchesModel(const Picture& input, const Picture& output,
                                      const ColorConvAdjustmentParam& param, double tolerance)
{
    const VideoFormat format = param.output_format;
    if (output.format() != format || output.width() != input.width() || output.height() != input.height())
        return testing::AssertionFailure() << "wrong shape: " << output;

    const double range = Scale(format, param.out_black, param.out_white).range[0];
    const double levelRounding = getLevelRounding(input.format(), param);
    for (uint32_t y = 0; y < input.height(); ++y) {
        for (uint32_t x = 0; x < input.width(); ++x) {
            const Triple expected = getExpectedSamples(input, x, y, param), actual = getSamples(output, x, y);
            for (int c = 0; c < 3; ++c) {
                // The tolerance is relative to the sample, but never to less than the span from
                // black to white, so that dark samples get a workable margin.
                const double allowed = getRoundingError(format, expected[c]) +
                                       tolerance * std::max(range, std::abs(expected[c])) +
                                       levelRounding * (range + std::abs(expected[c]));
                // Written as a negated comparison so that a NaN on either side counts as a
                // mismatch.
                if (!(std::abs(actual[c] - expected[c]) <= allowed))
                    return testing::AssertionFailure() << "channel " << c << " of (" << x << ", " << y << ") is "
                                                       << actual[c] << ", not " << expected[c];
            }
            if (!isOpaque(output, x, y))
                return testing::AssertionFailure() << "(" << x << ", " << y << ") is not opaque";
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult matchesModel(const Picture& input, const Picture& output,
                                      const ColorConvDevelopmentParam& param, double tolerance)
{
    ColorConvAdjustmentParam same{param};
    // A development's own matrix acts where an adjustment has `oct_matrix33`, and replaces
    // whatever the copied block held there.
    same.oct_matrix33 = param.matrix33;
    return matchesModel(input, output, same, tolerance);
}

ColorConvAdjustmentParam plainParam(VideoFormat input, VideoFormat output)
{
    ColorConvAdjustmentParam param;
    setPlainHead(param, input, output);
    return param;
}

Picture noisePicture(VideoFormat format, uint32_t width, uint32_t height)
{
    Picture picture(format, width, height);
    if (format == RgbF32)
        picture.fillWithNoise<float>(-0.2, 1.3);
    else
        picture.fillWithNoise<uint16_t>(0, 65536);
    if (format == Yuv422U16SemiPlanar)
        std::ranges::copy(picture.bytes(1), picture.bytes(2).begin());
    return picture;
}

// A nonzero `curveSize` replaces the size of every curve but leaves the cubes alone. The sizes
// otherwise run from the smallest, 2, to 65536. Two curves lose one table each, so that the
// fallback to red is used as well.
TestLook::TestLook(uint32_t curveSize) : curveSize_(curveSize)
{
    stages_.copt_lut1d = makeLutY(65536, -0.1, 1.3, -0.125f, 1.25f);
    stages_.copt_lut3d = makeLut3d(20, -0.05f, 1.15f);
    stages_.log2lin_lut1d = makeLut1d(1024, 0.0f, 1.0f);
    stages_.input_luty = makeLutY(33, 0.8, 0.3, 0.1f, 0.9f);
    stages_.input_lut1d = makeLut1d(2, -0.1f, 1.1f);
    stages_.ict_matrix33 = {true, {1.2f, -0.15f, -0.05f, -0.1f, 1.15f, -0.03f, 0.02f, -0.2f, 1.1f}};
    stages_.lin2log_lut1d = makeLut1d(65536, -0.2f, 1.2f);
    stages_.ict_lut3d = makeLut3d(9, 0.05f, 0.95f);
    stages_.ict_lut1d = makeLut1d(17, 0.0f, 1.05f);
    stages_.ict_lut1d.table_g = nullptr;
    stages_.asccdl = {true, 1.25f, 1.1f, 0.95f, 1.05f, 0.02f, -0.03f, 0.01f, 1.2f, 1.1f, 1.3f, 1.15f};
    stages_.oct_matrix33 = {true, {0.9f, 0.07f, 0.03f, 0.04f, 0.95f, 0.01f, -0.02f, 0.12f, 0.92f}};
    stages_.oct_lut1d = makeLut1d(256, -0.05f, 1.0f);
    stages_.oct_lut3d = makeLut3d(2, -0.1f, 1.0f);
    stages_.hdr1_lut1d = makeLut1d(3, 0.0f, 1.1f);
    stages_.hdr1_lut1d.table_b = nullptr;
    stages_.hdr_luty = makeLutY(4096, 1.2, -0.25, 0.0f, 1.0f);
    stages_.hdr2_lut1d = makeLut1d(100, 0.02f, 1.0f);
}

ColorConvAdjustmentParam TestLook::adjustment(VideoFormat input, VideoFormat output) const
{
    ColorConvAdjustmentParam param = stages_;
    setPlainHead(param, input, output);
    return param;
}

ColorConvDevelopmentParam TestLook::development(VideoFormat input, VideoFormat output) const
{
    // The development gets a matrix unlike the `oct_matrix33` it inherits, so using the wrong one
    // of the two changes the picture.
    return {adjustment(input, output), stages_.ict_matrix33};
}

/// A line with a ripple that no other table has.
const float* TestLook::addCurve(uint32_t size, double base, double slope)
{
    // The table is added before the loop because its number, `tables_.size()`, sets the phase of
    // the ripple. The size must be at least 2, or the position divides by zero.
    float* table = addTable(size);
    for (uint32_t i = 0; i < size; ++i) {
        const double t = i / (size - 1.0);
        table[i] = static_cast<float>(base + slope * t + 0.04 * std::sin(7 * t + static_cast<double>(tables_.size())));
    }
    return table;
}

Lut1dParam TestLook::makeLutY(uint32_t size, double base, double slope, float inMin, float inMax)
{
    size = curveSize_ ? curveSize_ : size;
    return {true, addCurve(size, base, slope), nullptr, nullptr, size, inMin, inMax};
}

Lut1dParam TestLook::makeLut1d(uint32_t size, float inMin, float inMax)
{
    size = curveSize_ ? curveSize_ : size;
    return {true, addCurve(size, 0, 1), addCurve(size, 0.02, 0.97), addCurve(size, -0.02, 1.03), size, inMin, inMax};
}

/// The identity with noise, which tells every kind of interpolation and every tetrahedron from the others.
Lut3dParam TestLook::makeLut3d(uint32_t size, float inMin, float inMax)
{
    float* table = addTable(4 * size * size * size);
    for (uint32_t i = 0; i < size * size * size; ++i) {
        const uint32_t point[] = {i / size / size, i / size % size, i % size};
        for (uint32_t c = 0; c < 3; ++c)
            table[4 * i + c] = static_cast<float>((point[c] + 0.3 * (Picture::noise(c, i, size) - 0.5)) / (size - 1));
        // The fourth float of an entry is padding. As NaN, it makes the comparison fail if it is
        // ever mixed into a channel.
        table[4 * i + 3] = NAN;
    }
    return {true, table, size, inMin, inMax};
}

// The pointers stay in `stages_` while later calls add buffers, so growing `tables_` must not move
// the floats of earlier ones.
float* TestLook::addTable(size_t floats)
{
    if (!tables_.emplace_back().allocate(floats))
        throw std::bad_alloc();
    return tables_.back().data();
}

} // namespace talvo_plexa::test
