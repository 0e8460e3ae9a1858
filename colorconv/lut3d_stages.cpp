// A cube's entry is one vector (R, G, B, unused), so both forms blend corners one pixel at a time. The vector forms
// first find the corners and weights of a whole run, four pixels at a time.
#include "colorconv/color_stages.h"
#include "colorconv/lut_grid.h"
#include "kernels/common_cl_cpp.h"

#include <algorithm>

namespace talvo_plexa {
namespace {

constexpr uint32_t kEntryFloats = 4;
constexpr uint32_t kCellFloats = LUT3D_NUM_COPIES_CPU * kEntryFloats;

using GridPoint = Rgb<uint32_t>;

/// A cube's cell falls into six tetrahedra, each a path from its first corner to its last along the three axes.
struct Tetrahedron {
    GridPoint second;
    GridPoint third;
    Rgb<int> axes; ///< In the order of the path, which is that of falling fractions.
};

/// Indexed by 4 * (red < blue) + 2 * (blue < green) + (green < red), comparing the fractions.
constexpr Tetrahedron tp[] = {
    {{0, 1, 0}, {1, 1, 0}, {1, 0, 2}}, // all equal
    {{1, 0, 0}, {1, 0, 1}, {0, 2, 1}}, // red, blue, green
    {{0, 1, 0}, {1, 1, 0}, {1, 0, 2}}, // green, red, blue
    {{1, 0, 0}, {1, 1, 0}, {0, 1, 2}}, // red, green, blue
    {{0, 0, 1}, {0, 1, 1}, {2, 1, 0}}, // blue, green, red
    {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, // blue, red, green
    {{0, 1, 0}, {0, 1, 1}, {1, 2, 0}}, // green, blue, red
};

/// The number of the entry `steps` away from `point`, stopping at the cube's faces.
uint32_t getEntryIndex(const GridPoint& point, const GridPoint& steps, uint32_t size)
{
    const GridPoint at = perChannel([&](int c) { return std::min(point[c] + steps[c], size - 1); });
    return (at[RED] * size + at[GREEN]) * size + at[BLUE];
}

/// The cell that holds a pixel, and the pixel's place in it.
struct CellPosition {
    GridPoint point;
    Pixel fractions;

    CellPosition(const Pixel& pixel, const Lut3dParam& lut)
    {
        const LutGrid grid(lut);
        for (int c = 0; c < 3; ++c) {
            const auto [index, fraction] = grid.locate(ScalarLanes::min(pixel[c], lut.in_max));
            point[c] = index;
            fractions[c] = fraction;
        }
    }
};

/// The same for four pixels.
struct CellPositions {
    Rgb<Word4> point;
    PixelBlock fractions;
    Word4 entry;

    TALVO_PLEXA_INLINE CellPositions(const PixelBlock& block, const LutGrid& grid)
    {
        for (int c = 0; c < 3; ++c) {
            const auto [index, fraction] = grid.locate(block[c]);
            point[c] = index;
            fractions[c] = fraction;
        }
        // SSE2 has no 32-bit integer product, and floats hold these exactly.
        const float size = toFloat(grid.last() + 1);
        entry = truncate((toFloat(point[RED]) * size + toFloat(point[GREEN])) * size) + point[BLUE];
    }
};

Pixel toPixel(Float4 entry)
{
    return {entry[RED], entry[GREEN], entry[BLUE]};
}

/// The block of the four entries `getEntry(lane)`.
template <class GetEntry>
TALVO_PLEXA_INLINE PixelBlock gatherBlock(GetEntry getEntry)
{
    Float4 a = getEntry(0), b = getEntry(1), c = getEntry(2), d = getEntry(3);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    return {a, b, c};
}

TALVO_PLEXA_INLINE Float4 blendCell(const float* cell, const Pixel& fractions)
{
    const auto alongBlue = [&](uint32_t edge) {
        const float* corners = cell + 2 * edge * kEntryFloats;
        return interpolate(_mm_load_ps(corners), _mm_load_ps(corners + kEntryFloats), fractions[BLUE]);
    };
    return interpolate(interpolate(alongBlue(0), alongBlue(1), fractions[GREEN]),
                       interpolate(alongBlue(2), alongBlue(3), fractions[GREEN]), fractions[RED]);
}

/// The tetrahedra of four pixels: their corners as offsets into the cube, and the corners' weights.
struct WeightedCorners {
    std::array<Word4, 4> offsets;
    std::array<Float4, 4> weights;
};

/// From the three fractions, largest first.
template <class Value>
TALVO_PLEXA_INLINE std::array<Value, 4> getCornerWeights(Value a, Value b, Value c)
{
    return {1.0f - a, a - b, b - c, c};
}

/// Does the work of `tp` without a branch.
TALVO_PLEXA_INLINE WeightedCorners findTetrahedra(const PixelBlock& block, const LutGrid& grid)
{
    const CellPositions cells(block, grid);
    const uint32_t size = grid.last() + 1;
    const GridPoint strides = {size * size * kEntryFloats, size * kEntryFloats, kEntryFloats};
    const auto [stepR, stepG, stepB] =
        perChannel([&](int c) { return ~Word4(cells.point[c] == grid.last()) & strides[c]; });

    // Where two fractions are equal, the corner that their order decides has no weight.
    const auto& [r, g, b] = cells.fractions;
    const Float4 higher = SseLanes::max(r, g), lower = SseLanes::min(r, g);
    const Word4 stepSwap = Word4(g < r) & (stepR ^ stepG);
    const Word4 firstStep = higher < b ? stepB : stepG ^ stepSwap;
    const Word4 lastStep = b < lower ? stepB : stepR ^ stepSwap;

    const Word4 first = cells.entry * kEntryFloats;
    const Word4 last = first + stepR + stepG + stepB;
    const Float4 middle = SseLanes::max(lower, SseLanes::min(higher, b));
    return {{first, first + firstStep, last - lastStep, last},
            getCornerWeights(SseLanes::max(higher, b), middle, SseLanes::min(lower, b))};
}

/// `getOffset` and `getWeight` take the number of a corner.
template <class GetOffset, class GetWeight>
TALVO_PLEXA_INLINE Float4 doLookup3dTetrahedralPoint(const float* cube, GetOffset getOffset, GetWeight getWeight)
{
    const auto corner = [&](int k) { return getWeight(k) * _mm_load_ps(cube + getOffset(k)); };
    return corner(0) + corner(1) + corner(2) + corner(3);
}

} // namespace

uint64_t getLut3dCopiesFloats(uint32_t size)
{
    return uint64_t{size} * size * size * kCellFloats;
}

void expandLut3dCopies(const float* cube, float* copies, uint32_t size)
{
    for (uint32_t entry = 0; entry < size * size * size; ++entry) {
        const GridPoint point = {entry / size / size, entry / size % size, entry % size};
        for (uint32_t corner = 0; corner < LUT3D_NUM_COPIES_CPU; ++corner, copies += kEntryFloats) {
            const uint32_t source = getEntryIndex(point, {corner >> 2, corner >> 1 & 1, corner & 1}, size);
            std::copy_n(cube + source * kEntryFloats, kEntryFloats, copies);
        }
    }
}

void doLookup3dCopies4(PixelRun run, const Lut3dParam& lut)
{
    const LutGrid grid(lut);
    const float* const copies = lut.table;
    Word4 cellOffsets[kMaxRunBlocks];
    for (size_t i = 0; i < run.size(); ++i) {
        const CellPositions cells(run[i], grid);
        cellOffsets[i] = cells.entry * kCellFloats;
        run[i] = cells.fractions;
    }
    for (size_t i = 0; i < run.size(); ++i) {
        run[i] = gatherBlock([&](int lane) {
            return blendCell(copies + cellOffsets[i][lane], perChannel([&](int c) { return run[i][c][lane]; }));
        });
    }
}

void doLookup3dCopies(Pixel& pixel, const Lut3dParam& lut)
{
    const CellPosition cell(pixel, lut);
    pixel = toPixel(blendCell(lut.table + getEntryIndex(cell.point, {}, lut.size) * kCellFloats, cell.fractions));
}

void doLookup3dTetrahedral4(PixelRun run, const Lut3dParam& lut)
{
    const LutGrid grid(lut);
    const float* const cube = lut.table;
    WeightedCorners corners[kMaxRunBlocks];
    for (size_t i = 0; i < run.size(); ++i)
        corners[i] = findTetrahedra(run[i], grid);
    for (size_t i = 0; i < run.size(); ++i) {
        run[i] = gatherBlock([&](int lane) {
            return doLookup3dTetrahedralPoint(
                cube, [&](int k) { return corners[i].offsets[k][lane]; },
                [&](int k) { return corners[i].weights[k][lane]; });
        });
    }
}

void doLookup3dTetrahedral(Pixel& pixel, const Lut3dParam& lut)
{
    const CellPosition cell(pixel, lut);
    const Pixel& f = cell.fractions;
    const Tetrahedron& shape = tp[4 * (f[RED] < f[BLUE]) + 2 * (f[BLUE] < f[GREEN]) + (f[GREEN] < f[RED])];
    const GridPoint steps[] = {{0, 0, 0}, shape.second, shape.third, {1, 1, 1}};
    const auto weights = getCornerWeights(f[shape.axes[0]], f[shape.axes[1]], f[shape.axes[2]]);
    const auto getOffset = [&](int k) { return getEntryIndex(cell.point, steps[k], lut.size) * kEntryFloats; };
    pixel = toPixel(doLookup3dTetrahedralPoint(lut.table, getOffset, [&](int k) { return weights[k]; }));
}

} // namespace talvo_plexa
