/*
 * Encodes a smooth synthetic scene as one camera frame, develops it under a given configuration,
 * and compares the output with the colours the scene has at the same places. The constructor of
 * SweepClip fixes size, group and frame once; check turns a configuration into a request, compares
 * the answers of query and initialisation, and runs the developer only after acceptance.
 * expectedView derives from the reported attributes where the scene should land, and showsScene
 * samples pixels there through readPixel. The output picture is shared between calls of check, so
 * it is wiped or replaced before each run.
 */
#include "tests/system/sweep.h"

#include "control/bitstream_format.h"
#include "control/resolution.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>

namespace talvo_plexa::test {
namespace {

using Rgb = std::array<double, 3>;

// A scene value s is encoded as kBlack + kRange * s, so 0.35 becomes 1945.6. readPixel inverts
// this for 16-bit outputs without a colour control, and rescales 32-bit float ones by kFloatRange
// / kRange.
constexpr double kBlack = 512, kRange = 4096, kFloatRange = 5511;
/// Padded in both directions, to a width that the device's demosaic takes.
constexpr ImageSizeInfo kYt41Size{1094, 610, 1080, 600};
constexpr uint32_t kFreeWidth = 1152, kFreeHeight = 531;
// An upper bound for the change of a channel per scene unit: the wave's derivative peaks at 0.1 *
// 6 * pi, about 1.885, and the ramps rise by 0.4. A steeper scene needs a larger bound here, or
// showsScene rejects good pictures.
constexpr double kSteepestSlope = 2.0;

/// The scene, with `u` and `v` running from -0.5 to 0.5 across the active picture. It stays dark enough for no
/// sample to look unwritten.
Rgb sceneAt(double u, double v)
{
    const auto wave = [](double t) { return 0.1 * std::sin(6 * std::numbers::pi * t); };
    // Red tells the column and blue the row, both from 0.15 to 0.55. Green has three periods each
    // way, which shows small shifts and blur that the ramps would hide.
    return {0.35 + 0.4 * u, 0.35 + wave(u) + wave(v), 0.35 + 0.4 * v};
}

Rgb fromYCbCr(double y, double cb, double cr, double white)
{
    // Chroma is centred on half the code range: 512 for a white of 1023, 32768 for 65535. Luma has
    // no offset, so these are full-range codes, and the factors are those of BT.709.
    const double neutral = (white + 1) / 2;
    y /= white, cb = (cb - neutral) / white, cr = (cr - neutral) / white;
    return {y + 1.5748 * cr, y - 0.187324 * cb - 0.468124 * cr, y + 1.8556 * cb};
}

/// A pixel of any output, in the scene's units.
Rgb readPixel(const Picture& picture, bool throughColorControl, uint32_t x, uint32_t y)
{
    const auto each = [](auto channel) { return Rgb{channel(0), channel(1), channel(2)}; };
    const auto u16 = [&](uint32_t plane, uint32_t i) { return picture.row<uint16_t>(plane, y)[i]; };
    const auto level = [&](double code) { return throughColorControl ? code / 65535 : (code - kBlack) / kRange; };
    // Fields of 10 bits lie three to a little-endian word, lowest first: field 7 is in word 2,
    // bits 10 to 19.
    const auto v210 = [&](uint32_t field) { return picture.row<uint32_t>(0, y)[field / 3] >> field % 3 * 10 & 1023; };

    using enum VideoFormat;
    switch (picture.format()) {
    case RgbF32:
        return each(
            [&](int c) { return picture.row<float>(c, y)[x] * (throughColorControl ? 1 : kFloatRange / kRange); });
    case RgbF16: return each([&](int c) { return halfToDouble(u16(c, x)); });
    case RgbU16: return each([&](int c) { return level(u16(c, x)); });
    case RgbU16Packed: return each([&](int c) { return level(u16(0, 3 * x + c)); });
    case RgbaU16Packed: return each([&](int c) { return level(u16(0, 4 * x + c)); });
    case Rgba8: return each([&](int c) { return picture.row<uint8_t>(0, y)[4 * x + c] / 255.0; });
    case Bgra8: return each([&](int c) { return picture.row<uint8_t>(0, y)[4 * x + 2 - c] / 255.0; });
    case BgraF32: return each([&](int c) { return double{picture.row<float>(0, y)[4 * x + 2 - c]}; });
    case R210:
        // The word is big-endian, with red in bits 20 to 29, green in 10 to 19 and blue in 0 to 9.
        return each([&](int c) {
            return (__builtin_bswap32(picture.row<uint32_t>(0, y)[x]) >> (20 - 10 * c) & 1023) / 1023.0;
        });
    case Yuv444U16: return fromYCbCr(u16(0, x), u16(1, x), u16(2, x), 65535);
    case Yuv422U16: return fromYCbCr(u16(0, x), u16(1, x / 2), u16(2, x / 2), 65535);
    // Each pair of pixels takes four fields in the order Cb, Y, Cr, Y. Pixel 3 thus has its luma
    // in field 7 and shares Cb in field 4 and Cr in field 6 with pixel 2.
    case V210: return fromYCbCr(v210(2 * x + 1), v210(x / 2 * 4), v210(x / 2 * 4 + 2), 1023);
    default: throw std::logic_error("not an output format");
    }
}

template <class Word>
[[gnu::no_sanitize("address", "undefined", "thread")]] bool hasUnwritten(const Word* words, size_t count)
{
    // The fill byte repeated over the whole word. A sample counts as unwritten only if all its
    // bytes match, so a valid 16-bit sample may contain the fill byte once.
    constexpr Word kUnwritten = static_cast<Word>(0x01010101u * Picture::kUnwritten);
    Word found = 0;
#pragma omp simd
    // Runs to the end without an early exit, so that the loop can be vectorised.
    for (size_t i = 0; i < count; ++i)
        found |= words[i] == kUnwritten;
    return found;
}

/// The first row with a sample that nothing has written.
std::optional<uint32_t> findUnwrittenRow(const Picture& picture)
{
    const bool hasBytes = picture.format() == VideoFormat::Rgba8 || picture.format() == VideoFormat::Bgra8;
    // The sample width must fit the format, or a valid pair of neighbouring bytes could look
    // unwritten. For formats without three planes this relies on the order of VideoFormat's
    // enumerators, so a new one has to go on the right side of RgbaU16Packed.
    const bool hasHalfWords = getPlaneCount(picture.format()) == 3 ? picture.format() != VideoFormat::RgbF32
                                                                   : picture.format() <= VideoFormat::RgbaU16Packed;
    // Planes are searched one after another, so the row returned counts within its own plane, and
    // a late row of plane 0 comes before an early row of plane 1.
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        const size_t bytes = picture.lineBytes(p);
        for (uint32_t y = 0; y < picture.height(p); ++y) {
            if (hasBytes       ? hasUnwritten(picture.row<uint8_t>(p, y), bytes)
                : hasHalfWords ? hasUnwritten(picture.row<uint16_t>(p, y), bytes / 2)
                               : hasUnwritten(picture.row<uint32_t>(p, y), bytes / 4))
                return y;
        }
    }
    return std::nullopt;
}

/// How the scene lies in the output: centred, at this size in pixels, and visible inside `area`.
struct View {
    PictureArea area;
    int width, height; ///< Of the output, without the padding of its rows.
    double sceneWidth, sceneHeight;
    double sourcePixel; ///< In the scene's units.
};

View expectedView(uint32_t type, const ImageSizeInfo& size, const Configuration& configuration,
                  const PlexaAttribute2& attribute)
{
    const PictureArea& area = attribute.picture_area[0];
    // The edges of the area are inclusive and the bars equal on both sides, so left + right + 1 is
    // the width without row padding: 240 and 1679 give 1920.
    View view{area, area.left + area.right + 1, static_cast<int>(attribute.height[0])};
    view.sourcePixel = 1.0 / size.active_height;
    // Here the format's full width and height fill the view, and the scene takes only the active
    // share: 2000 active of 2200, shown 1100 wide, give a scene 1000 wide.
    if (getFringeLevel(configuration.resolution) && view.width != 256) {
        const BitstreamFormat format(type);
        view.sceneWidth = double(view.width) * size.active_width / format.getWidth();
        view.sceneHeight = double(view.height) * size.active_height / format.getHeight();
        return view;
    }

    // Where the fixed-ratio resizer has no pattern for a raster, it delivers the active picture as it is.
    constexpr OUTPUT_RESOLUTION kWithoutPattern[] = {OUTPUT_REZ_4K_DSQ200, OUTPUT_REZ_QFHD_ENTIRE,
                                                     OUTPUT_REZ_2K_ENTIRE, OUTPUT_REZ_2K_DSQ200,
                                                     OUTPUT_REZ_EX_8K_DCI, OUTPUT_REZ_EX_8K_UHD};
    if (configuration.fixedRatio && BitstreamFormat(type).isFullSize4K() &&
        std::ranges::count(kWithoutPattern, configuration.resolution)) {
        view.sceneWidth = view.width = 4096;
        view.sceneHeight = view.height = 2160;
        return view;
    }

    // The picture is stretched, cropped to the resolution's frame, and fitted into the output.
    const double width = size.active_width * getDesqueezeFactor(getDesqueezeIndex(configuration.resolution));
    const double height = size.active_height;
    const Size frame = getFrameSize(configuration.resolution);
    // An empty frame means no crop: the picture's own aspect makes both minima below return the
    // full width and height.
    const double aspect = frame.empty() ? width / height : double(frame.width) / frame.height;
    // The smaller ratio wins, so the cropped picture fits whole and the other axis gets the bars.
    // A 4096 x 2160 picture with a 1920 x 1080 frame is cropped to 3840 x 2160 and scaled by 0.5
    // into 1920 x 1080. The scene itself is then 2048 wide, and 64 columns fall outside on each
    // side.
    const double scale =
        std::min(view.width / std::min(width, height * aspect), view.height / std::min(height, width / aspect));
    view.sceneWidth = width * scale;
    view.sceneHeight = height * scale;
    return view;
}

/// Looks at a few pixels of every row.
testing::AssertionResult showsScene(const Picture& picture, bool throughColorControl, const View& view)
{
    // Filters darken and ring near the picture's edge, and rounding may move everything by a pixel or so.
    const int border = std::max(4, view.height / 100);
    const double pixel = std::max(view.sourcePixel, 1 / std::min(view.sceneWidth, view.sceneHeight));
    // Allows a shift of 2.5 pixels, of the source or the output, whichever are coarser, at the
    // steepest slope. With 1080 rows in both this is 0.008 + 5 / 1080, about 0.0126.
    const double tolerance = 0.008 + kSteepestSlope * 2.5 * pixel;
    const int columnStep = view.width / 7;
    for (int y = 0; y < view.height; ++y) {
        // The first column moves with the row, so that faults confined to certain columns are met
        // too. At a width of 1152 the step is 164, and rows 0, 1 and 5 start at 0, 37 and 21.
        for (int x = y * 37 % columnStep; x < view.width; x += columnStep) {
            // Distance to the nearest edge of the area: 0 on its outermost pixels, negative in the
            // bars.
            const int inset =
                std::min({x - view.area.left, view.area.right - x, y - view.area.top, view.area.bottom - y});
            if (inset > -border && inset < border)
                continue;
            const Rgb got = readPixel(picture, throughColorControl, x, y);
            const Rgb wanted = inset < 0 ? Rgb{}
                                         : sceneAt((x + 0.5 - view.width / 2.0) / view.sceneWidth,
                                                   (y + 0.5 - view.height / 2.0) / view.sceneHeight);
            for (int c = 0; c < 3; ++c) {
                // In integer formats the bars lie below black.
                const double error = inset < 0 ? got[c] : std::fabs(got[c] - wanted[c]);
                // Written as a negation so that NaN, which compares false, fails as well.
                if (!(error < tolerance))
                    return testing::AssertionFailure()
                           << "channel " << c << " at " << x << ", " << y << " of " << view.width << " x "
                           << view.height << " is " << got[c] << ", not " << wanted[c];
            }
        }
    }
    return testing::AssertionSuccess();
}

std::string describe(uint32_t type, const Configuration& c)
{
    return std::string(BitstreamFormat(type).getTypeName()) + " to " + getResolutionName(c.resolution) +
           (c.quality == DEBAYER_HIGH_QUALITY ? ", high quality" : "") + (c.fixedRatio ? ", fixed ratio" : "") +
           (c.format.throughColorControl ? ", colour format " : ", output format ") + std::to_string(c.format.code) +
           (c.onDevice ? ", on the device" : "");
}

/// The enumerators of a sparse public enumeration.
template <class Enum, class IsKnown>
std::vector<Enum> allWhere(IsKnown isKnown)
{
    std::vector<Enum> values;
    // The counter is wider than 16 bits, because a uint16_t would wrap at UINT16_MAX and never end
    // the loop.
    for (uint32_t value = 0; value <= UINT16_MAX; ++value) {
        if (isKnown(value))
            values.push_back(static_cast<Enum>(value));
    }
    return values;
}

} // namespace

std::vector<uint32_t> allTypes()
{
    return allWhere<uint32_t>([](uint32_t type) { return BitstreamFormat(type).getFamily() != CameraFamily::Unknown; });
}

std::vector<OUTPUT_RESOLUTION> allResolutions()
{
    return allWhere<OUTPUT_RESOLUTION>(isKnownResolution);
}

std::vector<SweepFormat> allFormats()
{
    std::vector<SweepFormat> formats;
    // No code is filtered out, so the list may hold some that are refused; check tells by its
    // result.
    for (uint32_t code = 0; code <= OUTPUT_FORMAT_RGB_F32_PLANAR; ++code)
        formats.push_back({false, code});
    for (uint32_t code = 0; code <= COLOR_FORMAT_YUV422_U16_SEMIPLANAR; ++code)
        formats.push_back({true, code});
    return formats;
}

SweepClip::SweepClip(uint32_t type) : type_(type), group_(BITSTREAM_GRELL), size_(kYt41Size)
{
    const BitstreamFormat format(type);
    if (!format.isYT41())
        size_ = {format.getRawWidth(), format.getRawHeight(), format.getActiveWidth(), format.getActiveHeight()};
    // Needs size_ to be final, since the type follows from group and size together. If several
    // groups match, the last one wins; if none does, BITSTREAM_GRELL stays.
    for (uint32_t group = 0; group <= BITSTREAM_YT41; ++group) {
        if (BitstreamFormat::typeFromGroup(group, size_) == type)
            group_ = static_cast<BITSTREAM_GROUP>(group);
    }

    const FrameFormat coded{type, size_.width, size_.height, format.isLegacyFamily() || format.isMZ() ? 1u : 2u};
    // The plane number picks the channel. Positions are centred on the whole raster but divided by
    // the active size, so the padding continues the scene: column 0 of kYt41Size has u = (0.5 -
    // 547) / 1080, about -0.506.
    frame_ = Picture(encodeScene(coded, [&](uint32_t plane, uint32_t x, uint32_t y) {
                         return kBlack + kRange * sceneAt((x + 0.5 - size_.width / 2.0) / size_.active_width,
                                                          (y + 0.5 - size_.height / 2.0) / size_.active_height)[plane];
                     }).bytes);
}

DevelopRequest SweepClip::makeRequest(const Configuration& configuration) const
{
    DevelopRequest request = developRequest(group_, size_, configuration.resolution);
    request.control.debayer_quality = configuration.quality;
    request.control.number_of_threads = configuration.threads;
    if (configuration.fixedRatio)
        request.control.process_mode |= PROCESS_MODE_FIXED_RATIO_RESIZER;
    if (configuration.resolution == OUTPUT_REZ_FREE)
        request.resizer = {.output_width = kFreeWidth, .output_height = kFreeHeight};
    if (configuration.format.throughColorControl)
        request.color = cameraColor(COLOR_FORMAT{configuration.format.code});
    else
        request.control.output_format = configuration.format.code;
    return configuration.onDevice ? request.onDevice() : request;
}

bool SweepClip::check(const Configuration& configuration)
{
    SCOPED_TRACE(describe(type_, configuration));
    const DevelopRequest request = makeRequest(configuration);
    Developer developer;
    PlexaAttribute2 attribute{};
    // Query and initialisation must agree on the code, so a caller can learn of a refusal from the
    // query alone.
    const int queried = developer.getAttribute(request, attribute);
    const int initialized = developer.initialize(request);
    EXPECT_EQ(initialized, queried) << developer.error();
    if (initialized != RESULT_OK) {
        EXPECT_TRUE(initialized == RESULT_INVALID_PARAMETER || initialized == RESULT_NOT_SUPPORTED_YET)
            << developer.error();
        EXPECT_NE(developer.error(), "");
        return false;
    }

    // For these types the fixed-ratio flag must leave the top edge of the picture where it is
    // without the flag.
    if (!BitstreamFormat(type_).isLegacyFamily() && configuration.fixedRatio) {
        Configuration plain = configuration;
        plain.fixedRatio = false;
        PlexaAttribute2 same{};
        developer.getAttribute(makeRequest(plain), same);
        EXPECT_EQ(attribute.picture_area[0].top, same.picture_area[0].top)
            << "bars of a resizer that is not in the chain";
    }

    const ClSpy spy;
    Picture& picture = output_;
    // A picture of the same shape is reused, but erased first: samples left from the previous
    // configuration would otherwise pass for written ones.
    if (picture.format() != request.outputFormat() || picture.width() != attribute.width[0] ||
        picture.height() != attribute.height[0])
        picture = developer.blankOutput();
    else
        picture.erase();
    for (uint32_t p = 0; p < picture.planeCount(); ++p) {
        EXPECT_EQ(picture.bytes(p).size(), attribute.size[p]);
        EXPECT_LT(attribute.picture_area[p].right, static_cast<int>(picture.width(p)));
    }
    const int developed = developer.run(frame_, picture);
    EXPECT_EQ(developed, RESULT_OK) << developer.error();
    if (developed == RESULT_OK) {
        // A device request that launches nothing fails, and so does a host request that launches
        // something.
        EXPECT_EQ(spy.launches() != 0, configuration.onDevice);
        EXPECT_EQ(findUnwrittenRow(picture), std::nullopt);
        EXPECT_TRUE(showsScene(picture, configuration.format.throughColorControl,
                               expectedView(type_, size_, configuration, attribute)));
    }
    // True means accepted, even if the run or the picture failed; those failures reach the test
    // through the EXPECT macros.
    return true;
}

} // namespace talvo_plexa::test
