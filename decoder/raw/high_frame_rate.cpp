/*
 * Interpolates the missing rows of green and the missing columns of red and blue while rows are
 * pulled through. Each doubler is a stage that fetches rows from its source into a `RowPair` and
 * runs a kernel on the two rows it holds. Because that pair is the only memory of the source, rows
 * must be requested in ascending order without gaps, and row 0 starts a new frame. A returned
 * pointer is good only until later calls reuse its buffer.
 */
#include "decoder/raw/high_frame_rate.h"

#include "decoder/wavelet/integer_lanes.h"
#include "decoder/wavelet/widest_kernels.h"

#include <cfloat>

namespace talvo_plexa {
namespace {

/// Blends the vertical and the two diagonal means of the rows around a sample. A direction counts the more, the less
/// the rows differ along it; the vertical one also counts less where the rows themselves are smooth.
template <class L>
typename L::Vector interpolateEdgeDirected(const int32_t* above, const int32_t* below)
{
    using F = typename L::Floats;
    using Float = typename F::Float;
    // The largest float below 2^31. Clamping to it keeps the conversion to 32-bit integers from
    // overflowing.
    constexpr float kLargestInt32 = 0x7FFFFF80;

    const auto a = [=](int i) { return L::toFloat(L::load(above + i)); };
    const auto b = [=](int i) { return L::toFloat(L::load(below + i)); };
    const auto distance = [](Float p, Float q) { return (p - q) * (p - q); };
    const Float half = F::splat(0.5f), epsilon = F::splat(FLT_EPSILON);

    const Float vertical = distance(a(0), b(0)) + distance(a(-1), b(-1)) + distance(a(1), b(1));
    const Float horizontal = half * (distance(b(-1), b(1)) + distance(b(-2), b(0)) + distance(b(0), b(2)) +
                                     distance(a(-1), a(1)) + distance(a(-2), a(0)) + distance(a(0), a(2)));
    const Float rising = distance(a(1), b(-1)) + distance(a(0), b(-2)) + distance(a(2), b(0));
    const Float falling = distance(a(-1), b(1)) + distance(a(-2), b(0)) + distance(a(0), b(2));

    // Runs from 0 for smooth rows to nearly 1 where the rows vary but agree with each other. The
    // epsilons keep the divisions defined in a flat area, where all differences are zero; there
    // the vertical weight is 0 and the diagonals supply the value.
    const Float t = horizontal / (horizontal + vertical + epsilon);
    const Float diagonalShare = F::splat(5) - F::splat(4) * t;
    const Float verticalWeight = F::splat(10) * t / (vertical + epsilon);
    const Float risingWeight = diagonalShare / (rising + epsilon);
    const Float fallingWeight = diagonalShare / (falling + epsilon);

    // With 0 0 0 100 100 above and 0 100 100 100 100 below, the rising differences are all zero.
    // That weight dwarfs the others and the result is 100, where the plain vertical mean would be
    // 50.
    const Float sum = risingWeight * (a(1) + b(-1)) + verticalWeight * (a(0) + b(0)) + fallingWeight * (a(-1) + b(1));
    // Each weight was applied to the sum of two samples, so the quotient has to be halved to be a
    // mean.
    const Float mean = half * sum / (risingWeight + verticalWeight + fallingWeight);
    return L::truncate(F::min(F::max(mean + half, F::splat(-kLargestInt32)), F::splat(kLargestInt32)));
}

template <class Lanes>
void interpolateLineEdgeDirected(const int32_t* above, const int32_t* below, int width, int32_t* row)
{
    // The edge-directed blend reads two samples to either side, so the outer two columns get a
    // plain mean. `FilterWindow` adds a margin of the same two columns, so inside the picture
    // these simpler values fall into the part that is cut off, and strip borders do not show.
    constexpr int kReach = 2;

    const auto plainMean = [=]<class L>(L, std::ptrdiff_t x) {
        L::store(row + x, L::shiftRight(L::add(L::add(L::load(above + x), L::load(below + x)), L::splat(1)), 1));
    };
    forEachColumn<Lanes>(0, std::min(kReach, width), plainMean);
    forEachColumn<Lanes>(kReach, width - kReach, [=]<class L>(L, std::ptrdiff_t x) {
        L::store(row + x, interpolateEdgeDirected<L>(above + x, below + x));
    });
    // The maximum keeps narrow rows from being done twice: at a width of 3 the first pass makes
    // columns 0 and 1, and this one makes column 2 alone.
    forEachColumn<Lanes>(std::max(kReach, width - kReach), width, plainMean);
}

/// Follows each of `width` samples by the mean of the square that it starts; reads `width` + 1 of each row.
template <class Lanes>
void expandLine(const int32_t* own, const int32_t* below, int width, int32_t* row)
{
    forEachColumn<Lanes>(0, width, [=]<class L>(L, std::ptrdiff_t x) {
        const auto sample = L::load(own + x);
        const auto sum =
            L::add(L::add(sample, L::load(own + x + 1)), L::add(L::load(below + x), L::load(below + x + 1)));
        // Adding 2 rounds to the nearest: 10, 12, 14 and 17 sum to 53, and 55 >> 2 is 13. The
        // output takes 2 x `width` samples.
        L::storeInterleaved(row + 2 * x, sample, L::shiftRight(L::add(sum, L::splat(2)), 2));
    });
}

constexpr auto interpolateLineEdgeDirectedSse = interpolateLineEdgeDirected<Sse2Integers<int32_t>>;

constexpr WideningKernels kWidening = {InstructionSet::Scalar, interpolateLineEdgeDirected<ScalarIntegers<int32_t>>,
                                       expandLine<ScalarIntegers<int32_t>>};
constexpr WideningKernels kWideningSse = {InstructionSet::Sse2, interpolateLineEdgeDirectedSse,
                                          expandLine<Sse2Integers<int32_t>>};

/// Keeps the latest two rows of a source, each with its edge samples repeated once.
class RowPair {
public:
    // The two extra samples make room for the repeated edges, so a row can be read from index -1
    // up to `width`.
    RowPair(RowSource<int32_t> source, int width) : source_(std::move(source)), width_(width), rows_(width + 2, 2) {}

    void fetch(int y)
    {
        int32_t* row = rows_.row(y) + 1;
        std::copy_n(source_->getRow(y), width_, row);
        row[-1] = row[0];
        row[width_] = row[width_ - 1];
    }

    const int32_t* row(int y) const { return rows_.row(y) + 1; }

private:
    RowSource<int32_t> source_;
    int width_;
    LinebasedImage<int32_t> rows_;
};

class RowDoubler final : public LinebasedWavelet<int32_t> {
public:
    RowDoubler(RowSource<int32_t> source, const FilterWindow& window, int height)
        : decoded_(std::move(source), window.width()), window_(window), height_(height), output_(window.width(), 1)
    {
    }

    // Even rows are the decoded ones, handed out without a copy. Row 2k + 1 fetches decoded row k
    // + 1, which row 2k + 2 then finds in place, so skipping an odd row would return stale
    // samples.
    const int32_t* getRow(int y) override
    {
        const int k = y / 2;
        if (y == 0)
            decoded_.fetch(0);
        if (y % 2 == 0)
            return decoded_.row(k) + window_.leftMargin();

        // Below the last decoded row there is none to fetch, so the one above, still held in the
        // pair, takes its place. This is why the height must be at least two.
        const int next = k + 1 < height_ ? k + 1 : k - 1;
        if (next > k)
            decoded_.fetch(next);
        kernels_.interpolateLine(decoded_.row(k), decoded_.row(next), window_.width(), output_.row(0));
        return output_.row(0) + window_.leftMargin();
    }

private:
    const WideningKernels& kernels_ = WideningKernels::select();
    RowPair decoded_;
    FilterWindow window_;
    int height_;
    LinebasedImage<int32_t> output_;
};

class ColumnDoubler final : public LinebasedWavelet<int32_t> {
public:
    // For samples s0, s1 the expansion reads s0, mean, s0, mean of s0 and s1, s1 and so on. Red
    // starts at index 2 with a decoded sample, blue at index 1 with the mean before it; the two
    // extra output samples cover this offset.
    ColumnDoubler(RowSource<int32_t> source, const FilterWindow& window, int height, uint32_t colour)
        : decoded_(std::move(source), window.low().width()), window_(window), height_(height),
          firstColumn_(colour == kRed ? 2 : 1), output_(window.width() + 2, 1)
    {
    }

    const int32_t* getRow(int y) override
    {
        if (y == 0)
            decoded_.fetch(0);
        // The last row is paired with itself, so its means are taken along the row alone.
        const int next = std::min(y + 1, height_ - 1);
        if (next > y)
            decoded_.fetch(next);
        // Starts at the repeated left sample and reads up to the repeated right one, which uses
        // the whole padded row.
        kernels_.expandLine(decoded_.row(y) - 1, decoded_.row(next) - 1, window_.low().width() + 1, output_.row(0));
        return output_.row(0) + firstColumn_ + window_.leftMargin();
    }

private:
    const WideningKernels& kernels_ = WideningKernels::select();
    RowPair decoded_;
    FilterWindow window_;
    int height_;
    /// The expansion starts one sample left of the row. Red's columns are the even ones, blue's the odd ones.
    int firstColumn_;
    LinebasedImage<int32_t> output_;
};

} // namespace

const WideningKernels& WideningKernels::select()
{
    return widestKernels({&kWidening, &kWideningSse});
}

RowSource<int32_t> makeRowDoubler(RowSource<int32_t> source, const FilterWindow& window, int height)
{
    return std::make_unique<RowDoubler>(std::move(source), window, height);
}

RowSource<int32_t> makeColumnDoubler(RowSource<int32_t> source, const FilterWindow& window, int height, uint32_t colour)
{
    return std::make_unique<ColumnDoubler>(std::move(source), window, height, colour);
}

} // namespace talvo_plexa
