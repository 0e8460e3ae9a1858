/*
 * Turns linear colour values into coded frames, together with the picture that decoding them
 * gives. The functions at the end each say which code a sample of the mosaic has; `Encoder` fills
 * one grid per plane from that, codes ZELT's red and blue against green, splits the planes into
 * sub-images and runs a 5/3 wavelet over the first one of each colour. The expected picture is
 * rendered from the same grids on the way, when the chosen level is reached. The steps round, so
 * their order matters: moving one changes the bytes and what they decode to.
 */
#include "tests/encoder/encoder.h"

#include "decoder/decoder_profile.h"
#include "decoder/qmtc3/output_curve.h"
#include "decoder/qmtc3x/output_curve.h"
#include "tests/encoder/codestream_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace talvo_plexa::test {
namespace {

// Planes are numbered as in a picture.
constexpr uint32_t kRedPlane = 0, kGreenPlane = 1, kBluePlane = 2;

/// The forward 5/3 steps on the elements at multiples of `step` in [`first`, `end`), mirrored at both ends.
/// `lift(at, before, after, isHighPass)` changes one element.
template <class Lift>
void liftForward(int first, int end, int step, Lift lift)
{
    // Which elements are high-pass depends on their number, not on where the range begins: from 11
    // with a step of 2, `first` becomes 12, and the high-pass elements are 14, 18, 22 and so on.
    first = Grid::firstRow(first, step);
    // A lone element has no neighbour to mirror and stays as it is. The mirroring below relies on
    // there being two.
    if (first + step >= end)
        return;
    const auto pass = [&](auto isHighPass) {
        for (int at = Grid::firstRow(first, 2 * step, isHighPass ? step : 0); at < end; at += 2 * step)
            lift(at, at > first ? at - step : at + step, at + step < end ? at + step : at - step, isHighPass);
    };
    // High-pass goes first, because the low-pass step adds in neighbours that must already hold
    // their high-pass values.
    pass(std::true_type{});
    pass(std::false_type{});
}

int32_t lifted(int32_t value, int32_t before, int32_t after, bool isHighPass)
{
    // The shifts round down, for negative sums too. A high-pass 10 between 4 and 7 becomes 10 -
    // (11 >> 1) = 5; a low-pass 10 between 5 and -2 becomes 10 + (5 >> 2) = 11.
    return isHighPass ? value - ((before + after) >> 1) : value + ((before + after + 2) >> 2);
}

void liftRows(Grid& grid, int step)
{
    // Rows and columns at multiples of `step` hold the low-pass band of the level before. The
    // others hold finished coefficients, which must not change any more.
    for (int y = Grid::firstRow(grid.top, step); y < grid.bottom; y += step) {
        liftForward(0, grid.width, step, [row = grid.row(y)](int x, int left, int right, bool isHighPass) {
            row[x] = lifted(row[x], row[left], row[right], isHighPass);
        });
    }
}

void liftColumns(Grid& grid, int step)
{
    // The elements here are whole rows. Both callers lift the rows before the columns, and because
    // of the rounding an exact inverse has to undo the columns first.
    liftForward(grid.top, grid.bottom, step, [&, width = grid.width](int y, int up, int down, bool isHighPass) {
        int32_t* row = grid.row(y);
        const int32_t *above = grid.row(up), *below = grid.row(down);
        for (int x = 0; x < width; x += step)
            row[x] = lifted(row[x], above[x], below[x], isHighPass);
    });
}

/// Every `stepX`-th column from `x0` and every `stepY`-th row of phase `y0`, with rows numbered from `top`.
Grid subsample(const Grid& grid, int x0, int y0, int stepX, int stepY, int top = 0)
{
    // Rows are picked by their number in `grid`, which keeps the bands apart even where `grid.top`
    // is not 0. Sizes round up: 5 columns at a step of 2 give 3 from column 0 and 2 from column 1.
    const int first = Grid::firstRow(grid.top, stepY, y0);
    Grid part((grid.width - x0 + stepX - 1) / stepX, (grid.bottom - first + stepY - 1) / stepY, top);
    for (int y = 0; y < part.height(); ++y) {
        const int32_t* from = grid.row(first + y * stepY) + x0;
        for (int32_t& sample : std::span(part.row(top + y), part.width))
            sample = *std::exchange(from, from + stepX);
    }
    return part;
}

/// Splits a RAW colour into `across` x `down` sub-images, by one more wavelet level.
std::vector<Grid> splitRaw(Grid plane, int across, int down)
{
    std::vector<Grid> parts;
    if (across == 1) {
        parts.push_back(std::move(plane));
        return parts;
    }
    liftRows(plane, 1);
    if (down == 2)
        liftColumns(plane, 1);
    // After the lifting, even positions are low-pass and odd ones high-pass. Part 0 is therefore
    // low-pass in each direction that was lifted, and has to come first, since the first sub-image
    // is the one transformed further.
    for (int i = 0; i < across * down; ++i)
        parts.push_back(subsample(plane, i % 2, i / 2, across, down));
    return parts;
}

/// Splits ZELT's green into its odd columns, low-pass, and its even columns, high-pass.
std::vector<Grid> splitGreenPairs(const Grid& green)
{
    Grid low = subsample(green, 1, 0, 2, 1, green.top), high = subsample(green, 0, 0, 2, 1, green.top);
    const int width = low.width;
    // Each high-pass sample loses the mean of the four low-pass samples around it, two in its own
    // row and two in the next. At the left and bottom edges the nearest sample counts twice.
    for (int y = low.top; y < low.bottom; ++y) {
        const int32_t *own = low.row(y), *below = low.row(std::min(y + 1, low.bottom - 1));
        int32_t* row = high.row(y);
        for (int x = 0, left = 0; x < width; left = x++)
            row[x] -= (own[left] + own[x] + below[left] + below[x]) >> 2;
    }
    // This needs the whole high-pass part finished, as it also reads the row above. Half of the
    // high-pass mean goes back: with 100 in the odd columns and 104 in the even ones, high is 4
    // and low becomes 100 + ((4 + 1) >> 1) = 102, the mean of the pair.
    for (int y = low.top; y < low.bottom; ++y) {
        const int32_t *own = high.row(y), *above = high.row(std::max(y - 1, low.top));
        int32_t* row = low.row(y);
        for (int x = width - 1, right = x; x >= 0; right = x--)
            row[x] += (((own[x] + own[right] + above[x] + above[right]) >> 2) + 1) >> 1;
    }
    std::vector<Grid> parts;
    parts.push_back(std::move(low));
    parts.push_back(std::move(high));
    return parts;
}

uint32_t hash(uint32_t value)
{
    // Every step can be reversed, as the multipliers are odd, so different values never share a
    // hash.
    value = (value ^ value >> 16) * 0x7FEB352D;
    value = (value ^ value >> 15) * 0x846CA68B;
    return value ^ value >> 16;
}

/// From -`amplitude` to `amplitude`, most often near 0.
int32_t noise(uint32_t key, int32_t amplitude)
{
    // The lowest and the highest byte are each scaled to 0 to `amplitude`, then subtracted. With
    // an amplitude of 2, bytes 200 and 10 give (600 >> 8) - (30 >> 8) = 2. An amplitude of 0 gives
    // 0.
    const uint32_t bits = hash(key);
    return static_cast<int32_t>(((bits & 255) * (amplitude + 1)) >> 8) -
           static_cast<int32_t>(((bits >> 24) * (amplitude + 1)) >> 8);
}

/// Works in codes: the values before the output curve, centred on 0.
class Encoder {
public:
    explicit Encoder(const FrameFormat& format) : format_(format), coded_(findCodedType(format.type))
    {
        if (!coded_)
            throw std::invalid_argument("no such bitstream type");
        // The width alone decides: if it is 0, a given height is replaced as well.
        if (format_.width == 0) {
            const bool isKa9 = !isSingleBayerProfile(coded_->profile);
            format_.width = isKa9 ? 4160 : coded_->width;
            format_.height = isKa9 ? 2204 : 2 * coded_->height;
        }
        if (format_.width < 2 || format_.height < 16)
            throw std::invalid_argument("a frame needs a size of at least 2 x 16");
        if (!coded_->isRaw()) {
            curve_ = format_.zeltVersion == 1 ? talvo_qmtc3_dec::outputCurve() : talvo_qmtc3x_dec::outputCurve();
            // Codes from -limit to limit - 1 then become the curve's indices from 0 on, once the
            // limit is added back.
            limit_ = static_cast<int32_t>(curve_.size() / 2);
        }
    }

    bool isDoubleBayer() const { return format_.type == KA9RAW_BITSTREAM; }
    bool isZelt() const { return !curve_.empty(); }
    int32_t limit() const { return limit_; }

    // Rounds to a whole linear value first; a RAW 1000 becomes 1000 - 32768 = -31768. The table
    // for ZELT is built on first use, so frames that are given in codes never need it.
    int32_t toCode(double value)
    {
        const auto linear = static_cast<int32_t>(std::clamp(value, 0.0, 65535.0) + 0.5);
        if (isZelt() && nearestCode_.empty())
            invertCurve();
        return (isZelt() ? nearestCode_[linear] : linear) - limit_;
    }

    /// `codeAt(plane, x, y)` is asked for each sample of the mosaic's planes.
    template <class CodeAt>
    EncodedFrame encode(CodeAt codeAt)
    {
        std::vector<Grid> planes;
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            Grid& plane = planes.emplace_back(makePlane(p));
            const int32_t limit = limit_;
            for (int y = 0, width = plane.width; y < plane.height(); ++y) {
                // `codeAt` counts rows from 0, while a ZELT plane's own numbering starts later.
                int32_t* row = plane.row(plane.top + y);
                for (int x = 0; x < width; ++x)
                    row[x] = std::clamp<int32_t>(codeAt(p, x, y), -limit, limit - 1);
            }
        }
        return encodePlanes(std::move(planes));
    }

    /// The same, but a tall mosaic repeats its first rows, which is much faster.
    template <class CodeAt>
    EncodedFrame encodeRepeating(CodeAt codeAt)
    {
        // This has to be set before the planes are made, because it shortens them. For a picture
        // of 2204 rows, a sub-image has 1102 rows or 137 whole groups; 120 of them are left out
        // and 142 rows are coded.
        stretch_ = Stretch::forHeight(static_cast<int>(format_.height / 2));
        // The period is 48 rows. Double Bayer green has 16 rows to a group and so repeats twice
        // within six groups, which still fits. UINT32_MAX leaves every row number as it is.
        const uint32_t period = stretch_.addedGroups == 0 ? UINT32_MAX : 8 * Stretch::kPeriod;
        return encode([&](uint32_t plane, uint32_t x, uint32_t y) { return codeAt(plane, x, y % period); });
    }

private:
    // How many samples a plane has for each one of a quarter-size plane, along a row and down a
    // column. They are also the numbers of sub-images a RAW plane is split into.
    int across(uint32_t plane) const { return plane == kGreenPlane || isDoubleBayer() ? 2 : 1; }
    int down(uint32_t plane) const { return plane == kGreenPlane && isDoubleBayer() ? 2 : 1; }

    Grid makePlane(uint32_t plane) const
    {
        const int width = static_cast<int>(format_.width / 2), height = static_cast<int>(format_.height / 2);
        // From 1 to 8. With 2160 picture rows, `height` is 1080 and this is (540 + 7) % 8 + 1 = 4,
        // so ZELT's rows are numbered from 8. The number settles which rows become low-pass at
        // each level.
        const int rowsOfFirstGroup = (height / 2 + 7) % 8 + 1;
        return {width * across(plane), (height - 8 * stretch_.addedGroups) * down(plane),
                isZelt() ? 12 - rowsOfFirstGroup : 0};
    }

    void invertCurve()
    {
        // `code` only moves forward, which needs a curve that rises and reaches 65535. Between
        // entries 1000 and 1004, a linear 1001 takes the lower code and 1002, halfway, the upper
        // one.
        for (int32_t linear = 0, code = 0; linear <= UINT16_MAX; ++linear) {
            while (curve_[code] < linear)
                ++code;
            nearestCode_.push_back(code > 0 && linear - curve_[code - 1] < curve_[code] - linear ? code - 1 : code);
        }
    }

    /// Calls `visit(sample, green)` with the green that a sample of ZELT's red or blue is coded against.
    template <class Visit>
    void forEachWithGreen(Grid& plane, const Grid& green, Visit visit) const
    {
        // Two greens per sample in the mosaic, one once green has been split. Both grids must
        // number their rows alike.
        const int width = plane.width, greens = green.width / width;
        const int32_t limit = limit_;
        for (int y = plane.top; y < plane.bottom; ++y) {
            int32_t* row = plane.row(y);
            const int32_t* greenRow = green.row(y);
            for (int x = 0; x < width; ++x) {
                const int32_t base = greens == 2 ? (greenRow[2 * x] + greenRow[2 * x + 1]) >> 1 : greenRow[x];
                // Low-pass greens can overshoot the range of codes, so the base is clamped in
                // coding and rendering alike.
                visit(row[x], std::clamp(base, -limit, limit - 1));
            }
        }
    }

    /// What a decoder makes of the planes as they are coded.
    Picture render(VideoFormat format, std::vector<Grid>& planes) const
    {
        VideoBufferDesc shape{format};
        for (uint32_t p = 0; p < kMaxPlanes; ++p)
            shape.plane[p] = {0, static_cast<uint32_t>(planes[p].width), static_cast<uint32_t>(planes[p].height())};
        Picture picture(shape);

        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            // One pointer runs through the whole plane, so the picture's rows must follow each
            // other without gaps.
            const auto emit = [dst = picture.row<uint16_t>(p, 0), curve = curve_,
                               limit = limit_](int32_t code) mutable {
                const int32_t index = std::clamp(code, -limit, limit - 1) + limit;
                *dst++ = curve.empty() ? static_cast<uint16_t>(index) : curve[index];
            };
            if (isZelt() && p != kGreenPlane)
                forEachWithGreen(planes[p], planes[kGreenPlane],
                                 [next = emit](int32_t half, int32_t green) mutable { next(2 * half + green); });
            else
                std::ranges::for_each(planes[p].samples, emit);
        }
        return picture;
    }

    Picture stretched(Picture picture) const
    {
        if (stretch_.addedGroups == 0)
            return picture;
        // A group has 8 rows in a sub-image at level 1, then 4, 2 and 1 at levels 2 to 4.
        const auto rowsPerGroup = [&](uint32_t p) {
            return format_.planesLevel == 0 ? 8 * down(p) : 16 >> format_.planesLevel;
        };
        VideoBufferDesc shape = picture.desc();
        for (uint32_t p = 0; p < kMaxPlanes; ++p)
            shape.plane[p].height += stretch_.addedGroups * rowsPerGroup(p);

        Picture tall(shape);
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            // With 120 groups added at 8 rows each, row 20 is copied from row 20, row 100 from 32
            // + 68 % 48 = 52, and row 1000, past the stretch, from row 40.
            for (uint32_t y = 0; y < tall.height(p); ++y)
                std::copy_n(picture.row<uint16_t>(p, stretch_.source(static_cast<int>(y), rowsPerGroup(p))),
                            tall.width(p), tall.row<uint16_t>(p, y));
        }
        return tall;
    }

    VideoFormat mosaicFormat() const
    {
        if (format_.type == KA9RAW_BITSTREAM_HFR)
            return VideoFormat::HfrBayerU16;
        return isDoubleBayer() ? VideoFormat::DoubleBayerU16 : VideoFormat::SingleBayerU16;
    }

    EncodedFrame encodePlanes(std::vector<Grid> planes) const
    {
        EncodedFrame frame{format_, pictureHeader()};
        // This must come before green is split, as the base is the mean of two untouched greens.
        for (const uint32_t p : {kRedPlane, kBluePlane}) {
            if (isZelt())
                forEachWithGreen(planes[p], planes[kGreenPlane],
                                 [](int32_t& sample, int32_t green) { sample = (sample - green) >> 1; });
        }
        // The mosaic is rendered now, because the split below moves RAW planes away and transforms
        // them.
        if (format_.planesLevel == 0)
            frame.planes = stretched(render(mosaicFormat(), planes));

        const auto split = [&](uint32_t p) {
            return isZelt() && p == kGreenPlane ? splitGreenPairs(planes[p])
                                                : splitRaw(std::move(planes[p]), across(p), down(p));
        };
        // From here on green comes first; `planes` has red first.
        SubImages colours = {split(kGreenPlane), split(kRedPlane), split(kBluePlane)};
        planes.clear();

        for (uint32_t level = 1; level <= 4; ++level) {
            const int step = 1 << (level - 1);
            // Level 1 shows the sub-images before any lifting, and level 4 after three rounds of
            // it. The low-pass samples then lie `step` apart.
            if (level == format_.planesLevel) {
                // Takes red, green and blue out of the order green, red, blue.
                for (const size_t colour : {1, 0, 2})
                    planes.push_back(subsample(colours[colour][0], 0, 0, step, step));
                frame.planes = stretched(render(VideoFormat::RgbU16, planes));
            }
            for (size_t colour = 0; colour < colours.size() && level < 4; ++colour) {
                liftRows(colours[colour][0], step);
                liftColumns(colours[colour][0], step);
            }
        }

        if (isZelt())
            writeZeltLayers(colours, stretch_, format_.matrixTerms, frame.bytes);
        else
            writeRawSlices(colours, stretch_, frame.bytes);
        return frame;
    }

    Bytes pictureHeader() const
    {
        constexpr char kFamilyOfGroup[] = "--aabbceefgh";
        const char family = coded_->group == BITSTREAM_GRELL ? 'd' : kFamilyOfGroup[coded_->group];

        Bytes header = {'Q', 'D', 'F', static_cast<uint8_t>(family)};
        if (family == '-')
            header.assign(4, 0);
        // The version fills the top four bits: 2 gives 0x20000000.
        appendBigEndian(header, isZelt() ? format_.zeltVersion << 28 : 0, 4);
        appendBigEndian(header, format_.width, 2);
        appendBigEndian(header, isDoubleBayer() ? format_.height : format_.height / 2, 2);
        appendBigEndian(header, 0x3D00, 2);                            // 16 bits
        appendBigEndian(header, isDoubleBayer() ? 0x6FA0 : 0x6E00, 2); // 3 colours, 3 levels, the sampling
        return header;
    }

    FrameFormat format_;
    const CodedType* coded_;
    std::span<const uint16_t> curve_;
    int32_t limit_ = 32768;
    Stretch stretch_;
    std::vector<int32_t> nearestCode_;
};

uint32_t sampleKey(uint32_t seed, uint32_t plane, uint32_t x, uint32_t y)
{
    // The column takes 14 bits, the row the next 14 and the plane changes the top four, so samples
    // of one frame have different keys as long as both coordinates stay below 16384.
    return (hash(seed) + plane) << 28 ^ hash(seed) ^ (y << 14 | x);
}

} // namespace

EncodedFrame encodeScene(const FrameFormat& format, const Scene& scene)
{
    Encoder encoder(format);
    return encoder.encode([&](uint32_t plane, uint32_t x, uint32_t y) {
        const uint32_t blue = plane == kBluePlane;
        // A single Bayer red sample (x, y) lies at pixel (2x, 2y), and blue one further right and
        // down. Double Bayer planes already have the full width.
        if (plane != kGreenPlane)
            return encoder.toCode(scene(plane, encoder.isDoubleBayer() ? x : 2 * x + blue, 2 * y + blue));
        if (format.type == KA9RAW_BITSTREAM_HFR)
            return encoder.toCode(scene(plane, x, 2 * y));
        // In single Bayer, one row of green gathers two picture rows: its even columns come from
        // row 2y + 1 and its odd ones from row 2y.
        return encoder.toCode(scene(plane, x, encoder.isDoubleBayer() ? y : 2 * y + 1 - x % 2));
    });
}

EncodedFrame encodeMosaic(const FrameFormat& format, const Picture& mosaic)
{
    Encoder encoder(format);
    return encoder.encode([&](uint32_t plane, uint32_t x, uint32_t y) {
        // A larger mosaic is accepted, and only its top left part is coded.
        if (x >= mosaic.width(plane) || y >= mosaic.height(plane))
            throw std::invalid_argument("the mosaic is smaller than the frame");
        return encoder.toCode(mosaic.row<uint16_t>(plane, y)[x]);
    });
}

EncodedFrame encodeFlat(const FrameFormat& format, double red, double green, double blue)
{
    Encoder encoder(format);
    const PerPlane<int32_t> codes = {encoder.toCode(red), encoder.toCode(green), encoder.toCode(blue)};
    return encoder.encodeRepeating([&](uint32_t plane, uint32_t, uint32_t) { return codes[plane]; });
}

EncodedFrame encodeNoisy(const FrameFormat& format, uint32_t seed)
{
    Encoder encoder(format);
    const int32_t grey = encoder.toCode(1200);
    return encoder.encode([&](uint32_t plane, uint32_t x, uint32_t y) {
        // ZELT halves the noise of red and blue.
        const int32_t amplitude = encoder.isZelt() && plane != kGreenPlane ? 5 : 2;
        // Red and blue of a single Bayer mosaic have half the columns, so doubling x gives them
        // green's slope of one code in 16 pixels.
        const uint32_t column = plane == kGreenPlane || encoder.isDoubleBayer() ? x : 2 * x;
        return grey + static_cast<int32_t>(column + y) / 16 + noise(sampleKey(seed, plane, x, y), amplitude);
    });
}

EncodedFrame encodePatchwork(const FrameFormat& format, uint32_t seed)
{
    Encoder encoder(format);
    const int32_t limit = encoder.limit();
    return encoder.encodeRepeating([&](uint32_t plane, uint32_t x, uint32_t y) {
        // The planes share one key here, so their patches agree in amplitude. Patches are 16 rows
        // high, which divides the period of 48, so repeating cuts none of them.
        const uint32_t patch = hash(sampleKey(seed + 1, 0, x / 64, y / 16));
        // With RAW's limit of 32768, shifts of 16 to 31 leave an amplitude of 0, which is a flat
        // patch.
        const int32_t amplitude = limit >> patch % 32;
        // The sum may leave the range of codes; `encode` clamps it.
        return noise(patch + plane, limit) + noise(sampleKey(seed, plane, x, y), amplitude);
    });
}

EncodedFrame encodeSteps(const FrameFormat& format)
{
    // These are codes, not linear values: plane 1 at column 250 of row 10 has 100 + 14 + 40 = 154.
    return Encoder(format).encodeRepeating(
        [](uint32_t plane, uint32_t x, uint32_t y) { return static_cast<int32_t>(100 * plane + x / 100 * 7 + 4 * y); });
}

} // namespace talvo_plexa::test
