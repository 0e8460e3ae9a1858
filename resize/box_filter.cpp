#include "resize/box_filter.h"

#include "kernels/box_filter.cl.h"
#include "opencl/kernel.h"
#include "pipeline/aligned_buffer.h"
#include "pipeline/arithmetic.h"
#include "pipeline/cpu_threads.h"
#include "pipeline/filter_module.h"
#include "pipeline/lanes.h"

#include <limits>
#include <type_traits>

namespace talvo_plexa {
namespace {

constexpr uint32_t kLanes = SseLanes::kWidth;

/// A block is summed in pieces of at most this many samples: whole rows, or runs of a row wider than that. Each piece
/// is a plain sum, which is as accurate as a block of this size used to be, and the pieces are added up without losing
/// their low bits, so that a block of millions of samples keeps its mean as well.
constexpr uint32_t kPieceSamples = 16;

/// The sum of the pieces takes in its error after so many pieces, which keeps the error below a few ulps of the sum.
constexpr uint32_t kPiecesPerRenormalisation = 16;

/// How the blocks of a box fall into pieces. The device cuts them in the same way.
struct Pieces {
    Pieces(uint32_t blockWidth, uint32_t blockHeight)
        : runWidth(std::min(blockWidth, kPieceSamples)), runsPerRow(ceilDiv(blockWidth, runWidth)),
          rowsPerPiece(std::max(kPieceSamples / blockWidth, 1u)),
          wholeBlock(blockWidth <= kPieceSamples && rowsPerPiece >= blockHeight),
          byColumns(!wholeBlock && isColumnWidth(blockWidth)), scaleX(blockWidth), scaleY(blockHeight)
    {
    }

    /// Blocks this narrow add a piece's rows column by column and add up the columns once the piece is whole, which
    /// costs one addition a sample. The columns of a piece in hand are what a stripe then leaves for the next.
    static constexpr bool isColumnWidth(uint32_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

    /// Where row `row` of a block stands: how many of its piece's rows come before it, and how many pieces, this
    /// one included, end before the sum next takes in its error. Rows then step on without dividing.
    struct Position {
        uint32_t rowInPiece;
        uint32_t piecesToRenormalisation;
    };
    Position positionOf(uint32_t row) const
    {
        const uint32_t piece = row / rowsPerPiece * runsPerRow;
        return {row % rowsPerPiece, kPiecesPerRenormalisation - piece % kPiecesPerRenormalisation};
    }

    uint32_t runWidth;     ///< Of the pieces within a row; the last may be shorter.
    uint32_t runsPerRow;   ///< 1 when a piece holds whole rows.
    uint32_t rowsPerPiece; ///< 1 when the runs are shorter than the rows.
    bool wholeBlock;       ///< Whether a block is one piece, whose plain sum is all there is.
    bool byColumns;        ///< Whether the pieces are added column by column.
    uint32_t scaleX;
    uint32_t scaleY;
};

/// The running sum of a block: the pieces so far as an unevaluated sum of two floats, `sum` + `error`, and the plain
/// sum of the piece in hand. `sum` alone is the plain sum of the pieces, so that it is infinite or NaN where a plain
/// sum would be; `error` is then NaN, and is left out.
template <class Lanes>
struct BlockSum {
    using Float = typename Lanes::Float;

    Float sum;
    Float error;
    Float piece;

    /// Adds the piece in hand to the sum, and the rounding error of that addition, which TwoSum finds exactly, to the
    /// error.
    TALVO_PLEXA_INLINE void fold()
    {
        const Float total = sum + piece;
        const Float piecePart = total - sum;
        const Float sumPart = total - piecePart;
        error += (sum - sumPart) + (piece - piecePart);
        sum = total;
        piece = Lanes::splat(0);
    }

    /// `fold`, and every `kPiecesPerRenormalisation` pieces of the block `renormalise`; `position` counts them.
    TALVO_PLEXA_INLINE void foldPiece(Pieces::Position& position)
    {
        fold();
        if (--position.piecesToRenormalisation == 0) {
            renormalise();
            position.piecesToRenormalisation = kPiecesPerRenormalisation;
        }
    }

    /// Takes the error into the sum, and keeps what the sum cannot hold, so that the error stays small beside the sum
    /// and adds up without rounding away. The step is exact while the error is the smaller, as it is unless the pieces
    /// cancel.
    TALVO_PLEXA_INLINE void renormalise()
    {
        const Float kept = Lanes::select(finite(sum), error, Lanes::splat(0));
        const Float total = sum + kept;
        error = (sum - total) + kept;
        sum = total;
    }

    /// Of a block whose pieces were all folded in.
    TALVO_PLEXA_INLINE Float total() const { return Lanes::select(finite(sum), sum + error, sum); }

    TALVO_PLEXA_INLINE static auto finite(Float value)
    {
        return Lanes::lessEqual(Lanes::abs(value), Lanes::splat(std::numeric_limits<float>::max()));
    }
};

/// Adds columns `from` .. `to` - 1 of one row of four neighbouring blocks to their pieces, each from left to right.
TALVO_PLEXA_INLINE __m128 addRun(__m128 sums, const float* src, uint32_t from, uint32_t to, uint32_t scaleX)
{
    if (scaleX == 2) {
        const __m128 a = SseLanes::load(src), b = SseLanes::load(src + kLanes);
        return sums + SseLanes::evens(a, b) + SseLanes::odds(a, b);
    }
    uint32_t x = from;
    for (; x + kLanes <= to; x += kLanes) {
        __m128 a = SseLanes::load(src + x), b = SseLanes::load(src + x + scaleX);
        __m128 c = SseLanes::load(src + x + 2 * scaleX), d = SseLanes::load(src + x + 3 * scaleX);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        sums = sums + a + b + c + d;
    }
    for (; x < to; ++x)
        sums += _mm_setr_ps(src[x], src[x + scaleX], src[x + 2 * scaleX], src[x + 3 * scaleX]);
    return sums;
}

TALVO_PLEXA_INLINE float addRun(float sum, const float* src, uint32_t from, uint32_t to, uint32_t)
{
    for (uint32_t x = from; x < to; ++x)
        sum += src[x];
    return sum;
}

/// Blocks whose rows are two or more whole runs add up each run of `kPieceSamples` columns column by column too, in
/// this order: d_j = ((c_j + c_(j+4)) + c_(j+8)) + c_(j+12), then ((d_0 + d_1) + d_2) + d_3. It takes one transpose a
/// run, where a sum from left to right takes one for every four columns. A block of one run a row, 16 wide, is summed
/// from left to right, as the device does too.
constexpr bool hasWholeRuns(const Pieces& pieces)
{
    return pieces.runsPerRow > 1 && pieces.scaleX % kPieceSamples == 0;
}

/// The run at `src` of each of `Lanes::kWidth` neighbouring blocks `scaleX` wide, one block a lane.
template <class Lanes>
TALVO_PLEXA_INLINE typename Lanes::Float runTotal(const float* src, uint32_t scaleX)
{
    if constexpr (std::is_same_v<Lanes, ScalarLanes>) {
        float d[4];
        for (uint32_t j = 0; j < 4; ++j)
            d[j] = ((src[j] + src[j + 4]) + src[j + 8]) + src[j + 12];
        return ((d[0] + d[1]) + d[2]) + d[3];
    } else {
        __m128 d[kLanes];
        for (uint32_t b = 0; b < kLanes; ++b) {
            const float* run = src + b * scaleX;
            d[b] =
                ((SseLanes::load(run) + SseLanes::load(run + 4)) + SseLanes::load(run + 8)) + SseLanes::load(run + 12);
        }
        _MM_TRANSPOSE4_PS(d[0], d[1], d[2], d[3]);
        return ((d[0] + d[1]) + d[2]) + d[3];
    }
}

/// Steps through `rows` rows of pieces of whole rows, the first of which is row `firstRow` of its blocks and stands at
/// `position` there: `addRow(y)` for each, and `endPiece()` after the last row of each piece. A block's last piece may
/// be shorter.
template <class AddRow, class EndPiece>
TALVO_PLEXA_INLINE void forEachPieceRow(uint32_t firstRow, uint32_t rows, Pieces::Position& position,
                                        const Pieces& pieces, AddRow addRow, EndPiece endPiece)
{
    for (uint32_t y = 0; y < rows;) {
        const uint32_t row = firstRow + y;
        const uint32_t pieceEnd = std::min(row - position.rowInPiece + pieces.rowsPerPiece, pieces.scaleY);
        const uint32_t end = std::min(pieceEnd - firstRow, rows);
        for (; y < end; ++y)
            addRow(y);
        position.rowInPiece += end - (row - firstRow);
        if (firstRow + end == pieceEnd) {
            endPiece();
            position.rowInPiece = 0;
        }
    }
}

/// Adds `rows` rows, the first of which is row `firstRow` of its blocks and stands at `position` there, to `sum`.
/// `blocks` points at that row of the first of the blocks that `sum` holds.
template <class Lanes>
TALVO_PLEXA_INLINE void addRows(BlockSum<Lanes>& sum, const float* blocks, uint32_t firstRow, uint32_t rows,
                                Pieces::Position position, size_t stride, const Pieces& pieces)
{
    const uint32_t scaleX = pieces.scaleX;
    if (hasWholeRuns(pieces)) {
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < scaleX; x += kPieceSamples) {
                sum.piece = runTotal<Lanes>(blocks + y * stride + x, scaleX);
                sum.foldPiece(position);
            }
        }
        return;
    }
    if (pieces.runsPerRow > 1) {
        for (uint32_t y = 0; y < rows; ++y) {
            for (uint32_t x = 0; x < scaleX; x += pieces.runWidth) {
                sum.piece = addRun(sum.piece, blocks + y * stride, x, std::min(x + pieces.runWidth, scaleX), scaleX);
                sum.foldPiece(position);
            }
        }
        return;
    }
    forEachPieceRow(
        firstRow, rows, position, pieces,
        [&](uint32_t y) { sum.piece = addRun(sum.piece, blocks + y * stride, 0, scaleX, scaleX); },
        [&] { sum.foldPiece(position); });
}

/// The columns of the pieces in hand of `Lanes::kWidth` neighbouring blocks `kScaleX` wide: entry k holds columns
/// `Lanes::kWidth` x k onwards of the blocks' row. Once a piece is whole, its columns are added up in a fixed order,
/// the device's:
///     2 columns: c0 + c1
///     4 columns: ((c0 + c1) + c2) + c3
///     8 columns: (((c0 + c4) + (c1 + c5)) + (c2 + c6)) + (c3 + c7)
template <class Lanes, uint32_t kScaleX>
struct PieceColumns {
    using Float = typename Lanes::Float;
    Float column[kScaleX];

    TALVO_PLEXA_INLINE void load(const float* src)
    {
        for (uint32_t k = 0; k < kScaleX; ++k)
            column[k] = Lanes::load(src + Lanes::kWidth * k);
    }
    TALVO_PLEXA_INLINE void store(float* dst) const
    {
        for (uint32_t k = 0; k < kScaleX; ++k)
            Lanes::store(dst + Lanes::kWidth * k, column[k]);
    }
    TALVO_PLEXA_INLINE void clear()
    {
        for (Float& value : column)
            value = Lanes::splat(0);
    }
    TALVO_PLEXA_INLINE void add(const float* row)
    {
        for (uint32_t k = 0; k < kScaleX; ++k)
            column[k] = column[k] + Lanes::load(row + Lanes::kWidth * k);
    }

    TALVO_PLEXA_INLINE Float total() const
    {
        const Float* c = column;
        if constexpr (kScaleX == 1) {
            return c[0];
        } else if constexpr (std::is_same_v<Lanes, ScalarLanes>) {
            if constexpr (kScaleX == 2)
                return c[0] + c[1];
            else if constexpr (kScaleX == 4)
                return ((c[0] + c[1]) + c[2]) + c[3];
            else
                return (((c[0] + c[4]) + (c[1] + c[5])) + (c[2] + c[6])) + (c[3] + c[7]);
        } else if constexpr (kScaleX == 2) {
            // Two blocks a vector.
            return Lanes::evens(c[0], c[1]) + Lanes::odds(c[0], c[1]);
        } else {
            // One block a vector, or two vectors a block that are first added up column by column.
            __m128 a = c[0], b = c[1], d = c[2], e = c[3];
            if constexpr (kScaleX == 8) {
                a = c[0] + c[1];
                b = c[2] + c[3];
                d = c[4] + c[5];
                e = c[6] + c[7];
            }
            _MM_TRANSPOSE4_PS(a, b, d, e);
            return ((a + b) + d) + e;
        }
    }
};

/// `addRows` for pieces added column by column, whose columns in hand are `columns`.
template <class Lanes, uint32_t kScaleX>
TALVO_PLEXA_INLINE void addRowsByColumns(BlockSum<Lanes>& sum, PieceColumns<Lanes, kScaleX>& columns,
                                         const float* blocks, uint32_t firstRow, uint32_t rows,
                                         Pieces::Position position, size_t stride, const Pieces& pieces)
{
    forEachPieceRow(
        firstRow, rows, position, pieces, [&](uint32_t y) { columns.add(blocks + y * stride); },
        [&] {
            sum.piece = columns.total();
            columns.clear();
            sum.foldPiece(position);
        });
}

/// For blocks that are one piece each: adds `rows` rows of a row of blocks to the blocks' plain sums, which start from
/// `carried` (or from zero), and stores the sums times `scale`.
void sumWholeBlocks(const float* src, uint32_t rows, const float* carried, float* dst, float scale, uint32_t srcWidth,
                    uint32_t scaleX)
{
    const uint32_t width = srcWidth / scaleX;
    uint32_t x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        __m128 sums = carried ? SseLanes::load(carried + x) : _mm_setzero_ps();
        for (size_t y = 0; y < rows; ++y)
            sums = addRun(sums, src + y * srcWidth + x * scaleX, 0, scaleX, scaleX);
        SseLanes::store(dst + x, sums * SseLanes::splat(scale));
    }
    for (; x < width; ++x) {
        float sum = carried ? carried[x] : 0;
        for (size_t y = 0; y < rows; ++y)
            sum = addRun(sum, src + y * srcWidth + x * scaleX, 0, scaleX, scaleX);
        dst[x] = sum * scale;
    }
}

/// The running sums of one row of blocks, each part `width` floats.
template <class Float>
struct SumsRow {
    Float* sums = nullptr;
    Float* errors = nullptr;
    Float* pieces = nullptr;
};

/// The rows that a call adds to a row of blocks.
struct BlockRows {
    const float* src;  ///< The first of them.
    uint32_t firstRow; ///< Of the blocks.
    uint32_t rows;
};

/// Adds rows of a row of blocks to the blocks' sums, which start from `carried` (or from zero). A row of blocks that
/// the rows complete is stored in `dst` as means; otherwise the sums are left in `carryOut`. Every block is summed in
/// reading order and cut into the same pieces, as on the device, however its rows were split.
template <class Lanes>
TALVO_PLEXA_INLINE void sumBlocksAt(uint32_t x, const BlockRows& in, Pieces::Position position,
                                    const SumsRow<const float>* carried, float* dst, const SumsRow<float>* carryOut,
                                    float reciprocal, uint32_t srcWidth, const Pieces& pieces)
{
    const auto zero = Lanes::splat(0);
    BlockSum<Lanes> sum{zero, zero, zero};
    if (carried)
        sum = {Lanes::load(carried->sums + x), Lanes::load(carried->errors + x), Lanes::load(carried->pieces + x)};
    addRows(sum, in.src + size_t{x} * pieces.scaleX, in.firstRow, in.rows, position, srcWidth, pieces);
    if (carryOut) {
        Lanes::store(carryOut->sums + x, sum.sum);
        Lanes::store(carryOut->errors + x, sum.error);
        Lanes::store(carryOut->pieces + x, sum.piece);
    } else {
        Lanes::store(dst + x, sum.total() * Lanes::splat(reciprocal));
    }
}

/// `sumBlocksAt` for pieces added column by column. The pieces of the carried sums are the columns in hand.
template <class Lanes, uint32_t kScaleX>
TALVO_PLEXA_INLINE void sumBlocksByColumnsAt(uint32_t x, const BlockRows& in, Pieces::Position position,
                                             const SumsRow<const float>* carried, float* dst,
                                             const SumsRow<float>* carryOut, float reciprocal, uint32_t srcWidth,
                                             const Pieces& pieces)
{
    const auto zero = Lanes::splat(0);
    const size_t column = size_t{x} * kScaleX;
    BlockSum<Lanes> sum{zero, zero, zero};
    PieceColumns<Lanes, kScaleX> columns;
    columns.clear();
    if (carried) {
        sum.sum = Lanes::load(carried->sums + x);
        sum.error = Lanes::load(carried->errors + x);
        columns.load(carried->pieces + column);
    }
    addRowsByColumns(sum, columns, in.src + column, in.firstRow, in.rows, position, srcWidth, pieces);
    if (carryOut) {
        Lanes::store(carryOut->sums + x, sum.sum);
        Lanes::store(carryOut->errors + x, sum.error);
        columns.store(carryOut->pieces + column);
    } else {
        Lanes::store(dst + x, sum.total() * Lanes::splat(reciprocal));
    }
}

/// `at(SseLanes{}, x)` for the blocks from x on in groups of a vector's width, then `at(ScalarLanes{}, x)` for the
/// rest.
template <class At>
TALVO_PLEXA_INLINE void forEachBlockGroup(uint32_t width, At at)
{
    uint32_t x = 0;
    for (; x + kLanes <= width; x += kLanes)
        at(SseLanes{}, x);
    for (; x < width; ++x)
        at(ScalarLanes{}, x);
}

template <uint32_t kScaleX>
void sumBlocksByColumns(const BlockRows& in, Pieces::Position position, const SumsRow<const float>* carried, float* dst,
                        const SumsRow<float>* carryOut, float reciprocal, uint32_t srcWidth, const Pieces& pieces)
{
    forEachBlockGroup(srcWidth / kScaleX, [&]<class Lanes>(Lanes, uint32_t x) {
        sumBlocksByColumnsAt<Lanes, kScaleX>(x, in, position, carried, dst, carryOut, reciprocal, srcWidth, pieces);
    });
}

void sumBlocks(const BlockRows& in, const SumsRow<const float>* carried, float* dst, const SumsRow<float>* carryOut,
               float reciprocal, uint32_t srcWidth, const Pieces& pieces)
{
    if (pieces.wholeBlock) {
        // The sums and errors of such blocks stay zero, and are neither read nor written.
        sumWholeBlocks(in.src, in.rows, carried ? carried->pieces : nullptr, dst ? dst : carryOut->pieces,
                       dst ? reciprocal : 1.0f, srcWidth, pieces.scaleX);
        return;
    }
    const Pieces::Position position = pieces.positionOf(in.firstRow);
    if (pieces.byColumns) {
        switch (pieces.scaleX) {
        case 1: return sumBlocksByColumns<1>(in, position, carried, dst, carryOut, reciprocal, srcWidth, pieces);
        case 2: return sumBlocksByColumns<2>(in, position, carried, dst, carryOut, reciprocal, srcWidth, pieces);
        case 4: return sumBlocksByColumns<4>(in, position, carried, dst, carryOut, reciprocal, srcWidth, pieces);
        default: return sumBlocksByColumns<8>(in, position, carried, dst, carryOut, reciprocal, srcWidth, pieces);
        }
    }
    forEachBlockGroup(srcWidth / pieces.scaleX, [&]<class Lanes>(Lanes, uint32_t x) {
        sumBlocksAt<Lanes>(x, in, position, carried, dst, carryOut, reciprocal, srcWidth, pieces);
    });
}

/// What one source stripe does to the rows of blocks. A block may lie across stripes, which then sum it in turn:
/// a stripe that ends inside a block leaves its sums for the next.
struct StripeBlocks {
    uint32_t lines = 0;       ///< Of the stripe.
    uint32_t firstRow = 0;    ///< The output row of the first block that the stripe adds to.
    uint32_t completed = 0;   ///< Rows of blocks that the stripe completes, from `firstRow` on.
    uint32_t carriedRows = 0; ///< Rows of the first block that earlier stripes summed.
    bool leavesSums = false;  ///< Whether the stripe ends inside a block.

    StripeBlocks() = default;
    StripeBlocks(uint32_t firstLine, uint32_t stripeLines, uint32_t scaleY)
        : lines(stripeLines), firstRow(firstLine / scaleY), completed((firstLine + lines) / scaleY - firstRow),
          carriedRows(firstLine % scaleY), leavesSums((firstLine + lines) % scaleY != 0)
    {
    }

    /// One for each completed row of blocks, and one for the sums left.
    uint32_t items() const { return completed + (leavesSums ? 1 : 0); }
};

/// Sums of one row of blocks for each plane, one after another; then their errors in the same way; then the pieces in
/// hand, a source row's width for each plane, since pieces added column by column carry their columns.
using CarriedSums = std::array<AlignedBuffer<float>, 2>;

struct BoxFilterJob {
    PerPlane<const float*> src{};
    PerPlane<float*> dst{};
    const float* carryIn = nullptr;
    float* carryOut = nullptr;
};

class BoxFilter final : public FilterModule {
public:
    ModuleStatus getOutputInfo(const CommonParam* common, const void* moduleParam, ModuleOutputInfo* info) override
    {
        if (!common || !moduleParam)
            return fail(ModuleStatus::InvalidParameter, "Invalid common parameter");
        const auto& param = *static_cast<const BoxFilterParam*>(moduleParam);
        TALVO_PLEXA_TRY(checkParam(*common, param));

        *info = {.desc = *describeOutput(common->srcDesc, param)};
        return ModuleStatus::Ok;
    }

    ModuleStatus process(cl_command_queue queue, IVideoBuffer* src, IVideoBuffer* dst) override
    {
        TALVO_PLEXA_TRY(checkPlanarStripe(src, dst, VideoFormat::RgbF32, inputType()));
        blocks_ = StripeBlocks(src->getDataLineOffset(0), src->getDataLines(0), param_.scaleY);
        dst->setStripe(blocks_.firstRow, blocks_.completed, src->isEndOfFrame());
        if (blocks_.completed != 0)
            TALVO_PLEXA_TRY(dispatch(queue, *src, *dst));
        else
            TALVO_PLEXA_TRY(sumOnly(queue, *src, *dst));
        if (blocks_.leavesSums)
            carryIndex_ ^= 1;
        return ModuleStatus::Ok;
    }

private:
    /// A stripe holds the blocks that it completes, at most one more than whole blocks fit into it.
    static std::optional<VideoBufferDesc> describeOutput(const VideoBufferDesc& input, const BoxFilterParam& param)
    {
        return describeStripes(VideoFormat::RgbF32, input.bufferType, param.srcWidth / param.scaleX,
                               param.srcHeight / param.scaleY, ceilDiv(getStripeRows(input), param.scaleY));
    }

    /// For a stripe that lies inside one block: it only adds to the sums, which the next stripe takes on.
    ModuleStatus sumOnly(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst)
    {
        if (isOpenCL(inputType()))
            return processCl(queue, src, dst) == CL_SUCCESS ? ModuleStatus::Ok
                                                            : fail(ModuleStatus::ClError, "Failed to process CL");
        return processCpu(src, dst) ? ModuleStatus::Ok : fail(ModuleStatus::InvalidState, "Failed to process CPU");
    }

    ModuleStatus checkParam(const CommonParam& common, const BoxFilterParam& param)
    {
        const VideoBufferDesc& input = common.srcDesc;
        if (input.format != VideoFormat::RgbF32)
            return fail(ModuleStatus::InvalidParameter, "Src format not supported");
        for (const PlaneDesc& plane : input.plane) {
            if (plane.width != param.srcWidth || plane.height != param.srcHeight)
                return fail(ModuleStatus::InvalidState, "Mismatch of src width/height");
        }
        if (input.bufferType == BufferType::ClBuffer && !common.clResource)
            return fail(ModuleStatus::InvalidParameter, "Invalid OpenCL resource");
        if (input.bufferType == BufferType::MetalBuffer && !common.metalResource)
            return fail(ModuleStatus::InvalidParameter, "Invalid Metal resource");

        if (param.scaleX == 0 || param.scaleY == 0 || param.srcWidth % param.scaleX != 0 ||
            param.srcHeight % param.scaleY != 0)
            return fail(ModuleStatus::InvalidParameter, "scale down %d,%d have to be multiple of width %d height %d",
                        param.scaleX, param.scaleY, param.srcWidth, param.srcHeight);
        if (!describeOutput(input, param))
            return fail(ModuleStatus::InvalidParameter, "Invalid dst width/height");
        return ModuleStatus::Ok;
    }

    ModuleStatus configure(const CommonParam& common, const void* moduleParam) override
    {
        param_ = *static_cast<const BoxFilterParam*>(moduleParam);
        return checkParam(common, param_);
    }

    uint32_t dstWidth() const { return param_.srcWidth / param_.scaleX; }
    size_t carriedFloats() const { return size_t{kMaxPlanes} * (2 * dstWidth() + param_.srcWidth); }

    cl_int initializeCl(const ClResource& resource) override
    {
        cl_int error = kernel_.create(resource, kernels::box_filter, "kernel_boxFilterCL");
        for (ClMemory& sums : clCarries_) {
            if (error == CL_SUCCESS)
                error = createClBuffer(sums, resource.context, CL_MEM_READ_WRITE, carriedFloats() * sizeof(float));
        }
        return error;
    }

    cl_int processCl(cl_command_queue queue, const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        const uint32_t width = dstWidth();
        return launchKernel(queue, kernel_.kernel(), size_t{width} * blocks_.items(), {},  //
                            src.clMemory(0), src.clMemory(1), src.clMemory(2),             //
                            src.storageUnits(0), src.storageUnits(1), src.storageUnits(2), //
                            dst.clMemory(0), dst.clMemory(1), dst.clMemory(2),             //
                            dst.storageUnits(0), dst.storageUnits(1), dst.storageUnits(2), //
                            width, blocks_.completed, param_.scaleX, param_.scaleY,        //
                            clCarries_[carryIndex_], clCarries_[carryIndex_ ^ 1], blocks_.carriedRows, blocks_.lines);
    }

    cl_int releaseCl() override
    {
        cl_int errors = kernel_.release();
        for (ClMemory& sums : clCarries_)
            errors |= sums.release();
        return errors;
    }

    ModuleStatus initializeCpu() override
    {
        for (AlignedBuffer<float>& sums : carries_) {
            if (!sums.allocate(carriedFloats()))
                return ModuleStatus::OutOfMemory;
        }
        return startStatus(pool_.create<&BoxFilter::boxFilterLines>(this, param_.threads, param_.linesPerChunk) == 0);
    }

    bool processCpu(const IVideoBuffer& src, IVideoBuffer& dst) override
    {
        job_ = {src.hostPlanes<const float>(), dst.hostPlanes<float>(), carries_[carryIndex_].data(),
                carries_[carryIndex_ ^ 1].data()};
        return pool_.run(blocks_.items()) == 0;
    }

    bool releaseCpu() override { return pool_.terminate() == 0; }

    /// `first` and `count` are rows of blocks, from the stripe's first on.
    void boxFilterLines(uint32_t, uint32_t first, uint32_t count) const
    {
        const uint32_t scaleY = param_.scaleY;
        const float reciprocal = 1.0f / (static_cast<float>(param_.scaleX) * static_cast<float>(scaleY));
        const Pieces pieces(param_.scaleX, scaleY);
        const size_t width = dstWidth(), part = size_t{kMaxPlanes} * width;
        for (uint32_t p = 0; p < kMaxPlanes; ++p) {
            const size_t inHand = 2 * part + p * size_t{param_.srcWidth};
            const float* in = job_.carryIn;
            float* out = job_.carryOut;
            const SumsRow<const float> carryIn{in + p * width, in + part + p * width, in + inHand};
            const SumsRow<float> carryOut{out + p * width, out + part + p * width, out + inHand};
            for (uint32_t item = first; item < first + count; ++item) {
                const int64_t top = int64_t{item} * scaleY - blocks_.carriedRows;
                const auto begin = static_cast<uint32_t>(std::max<int64_t>(top, 0));
                const auto end = static_cast<uint32_t>(std::min<int64_t>(top + scaleY, blocks_.lines));
                const bool carried = item == 0 && blocks_.carriedRows != 0;
                const bool completes = item < blocks_.completed;
                const BlockRows rows{job_.src[p] + size_t{begin} * param_.srcWidth, static_cast<uint32_t>(begin - top),
                                     end - begin};
                sumBlocks(rows, carried ? &carryIn : nullptr, completes ? job_.dst[p] + item * width : nullptr,
                          completes ? nullptr : &carryOut, reciprocal, param_.srcWidth, pieces);
            }
        }
    }

    BoxFilterParam param_;
    StripeBlocks blocks_;     ///< Of the stripe in hand.
    uint32_t carryIndex_ = 0; ///< Which of the two sums the stripe in hand takes on; it leaves its own in the other.
    ClKernelHolder kernel_;
    std::array<ClMemory, 2> clCarries_;
    CarriedSums carries_;
    BoxFilterJob job_;
    CpuThreads pool_;
};

} // namespace

ModulePtr createBoxFilter()
{
    return makeModule<BoxFilter>();
}

} // namespace talvo_plexa
