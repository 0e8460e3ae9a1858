/*
 * Keeps the lookup tables of a parameter block in device buffers and passes them to the kernel.
 * Two visitors walk the same chain of stages: TableList describes the tables on the host, and
 * StageArguments sets the kernel's arguments. A table and its buffer are matched by position
 * alone, so both visitors must use up the same number of places for each stage. For a new block
 * the order is reserve(), upload(), addStageArguments(), as each step relies on the buffers the
 * one before has left.
 */
#include "colorconv/opencl/device_tables.h"

#include "kernels/common_cl_cpp.h"

namespace talvo_plexa {
namespace {

constexpr size_t curveBytes(size_t entries)
{
    return entries * sizeof(float);
}

// The edge counts grid points, so an edge of 33 gives 35937 points, each of NUM_RGBA floats.
constexpr size_t cubeBytes(size_t edge)
{
    return edge * edge * edge * NUM_RGBA * sizeof(float);
}

// One host table and the rules for its buffer. Its size in bytes is what is uploaded, while its
// capacity is what is allocated.
struct Table {
    enum Role { RedCurve, OtherCurve, Cube };

    Role role = RedCurve;
    bool enabled = false;
    const float* contents = nullptr;
    size_t bytes = 0;

    size_t capacity() const { return role == Cube ? cubeBytes(LUT3D_MAX_CUBE_SIZE) : curveBytes(LUT1D_MAX_SIZE); }
    // Null contents mark a green or blue curve that is the same as red.
    bool servedByRed() const { return role == OtherCurve && !contents; }
    /// A disabled stage keeps its red buffer, so that all its arguments are valid.
    bool needsBuffer() const { return role == RedCurve || (enabled && !servedByRed()); }
};

/// The tables of a block, in the order of the kernel's arguments.
class TableList {
public:
    // The walk calls one of the methods below for each stage, and those with tables append them to
    // the list.
    TableList(ColorConvKind kind, const ColorConvParamBase& block) { forEachStage(kind, block, *this); }

    size_t size() const { return size_; }
    const Table& operator[](size_t index) const { return tables_[index]; }

    void colorOpt(const Lut1dParam& curves, const Lut3dParam& cube)
    {
        lut1d(curves);
        lut3d(cube);
    }
    void lut1d(const Lut1dParam& lut)
    {
        lutY(lut);
        // Addresses are compared, not entries. A green or blue table that is null or is the red
        // table itself is listed without contents, but still takes its place, so a 1D stage always
        // fills three.
        for (const float* table : {lut.table_g, lut.table_b})
            add({Table::OtherCurve, lut.enable, table != lut.table_r ? table : nullptr, curveBytes(lut.size)});
    }
    void lutY(const Lut1dParam& lut) { add({Table::RedCurve, lut.enable, lut.table_r, curveBytes(lut.size)}); }
    void lut3d(const Lut3dParam& lut) { add({Table::Cube, lut.enable, lut.table, cubeBytes(lut.size)}); }
    // Matrices and colour decisions have no tables and take no place. StageArguments likewise
    // leaves its buffer pointer alone for them.
    void matrix(const Matrix33Param&) {}
    void ascCdl(const AscCdlParam&) {}

private:
    // There is no bounds check, so kMaxTables must cover the longest chain.
    void add(const Table& table) { tables_[size_++] = table; }

    std::array<Table, DeviceTables::kMaxTables> tables_;
    size_t size_ = 0;
};

/// Mirrors the argument lists at the top of color_stages.cl.
struct StageArguments {
    ClKernelHelper::Arguments& arguments;
    const ClMemory* nextBuffer;
    const ClMemory& dummy;

    void colorOpt(const Lut1dParam& curves, const Lut3dParam& cube)
    {
        lut1d(curves);
        lut3d(cube);
    }
    void lut1d(const Lut1dParam& lut)
    {
        // All three places are stepped over, even those without a buffer, to keep in step with
        // TableList.
        const ClMemory& red = *nextBuffer++;
        const ClMemory& green = *nextBuffer++;
        const ClMemory& blue = *nextBuffer++;
        // An empty place means that red serves this channel, so the same buffer is passed again.
        addLut(lut, red, green ? green : red, blue ? blue : red);
    }
    void lutY(const Lut1dParam& lut) { addLut(lut, *nextBuffer++); }
    void lut3d(const Lut3dParam& lut)
    {
        const ClMemory& cube = *nextBuffer++;
        // A cube that was never enabled has no buffer, yet the kernel's parameter needs a valid
        // one.
        addLut(lut, lut.enable ? cube : dummy);
    }
    void matrix(const Matrix33Param& matrix)
    {
        arguments.add(cl_uint{matrix.enable});
        for (const float coefficient : matrix.coefficients)
            arguments.add(coefficient);
    }
    void ascCdl(const AscCdlParam& cdl)
    {
        arguments.add(cl_uint{cdl.enable}, cdl.asccdl_norm, cdl.slope_r, cdl.slope_g, cdl.slope_b, cdl.offset_r,
                      cdl.offset_g, cdl.offset_b, cdl.power_r, cdl.power_g, cdl.power_b, cdl.sat);
    }

    template <class Lut, class... Buffers>
    void addLut(const Lut& lut, const Buffers&... buffers)
    {
        // A stage with three curves takes 7 arguments in this order, one with a single curve or a
        // cube takes 5.
        arguments.add(cl_uint{lut.enable}, buffers..., lut.size, lut.in_min, lut.in_max);
    }
};

} // namespace

uint64_t DeviceTables::requiredBytes(ColorConvKind kind, const ColorConvParamBase& block)
{
    const TableList tables(kind, block);
    uint64_t bytes = 0;
    // Counts capacities, not present sizes. Green and blue curves count even where red serves
    // them, whereas the red buffers of disabled stages and the dummy do not.
    for (size_t i = 0; i < tables.size(); ++i)
        bytes += tables[i].enabled ? tables[i].capacity() : 0;
    return bytes;
}

ModuleStatus DeviceTables::reserve(ClKernelHelper& helper, ColorConvKind kind, const ColorConvParamBase& block)
{
    if (!dummy_)
        TALVO_PLEXA_TRY(helper.createBuffer(1, dummy_));
    const TableList tables(kind, block);
    for (size_t i = 0; i < tables.size(); ++i) {
        // An existing buffer is never replaced, as its capacity already suits any size up to the
        // maximum.
        if (tables[i].needsBuffer() && !buffers_[i])
            TALVO_PLEXA_TRY(helper.createBuffer(tables[i].capacity(), buffers_[i]));
    }
    return ModuleStatus::Ok;
}

ModuleStatus DeviceTables::upload(ClKernelHelper& helper, ColorConvKind kind, const ColorConvParamBase& block)
{
    const TableList tables(kind, block);
    for (size_t i = 0; i < tables.size(); ++i) {
        const Table& table = tables[i];
        // A disabled stage keeps its buffers with their old contents. Enabling it again uploads
        // its tables afresh.
        if (!table.enabled)
            continue;
        // The kernel may still hold a released buffer as an argument, so addStageArguments() must
        // run before the next launch.
        TALVO_PLEXA_TRY(table.servedByRed() ? helper.releaseMem(buffers_[i])
                                            : helper.writeBuffer(buffers_[i], table.bytes, table.contents));
    }
    return ModuleStatus::Ok;
}

void DeviceTables::addStageArguments(ClKernelHelper::Arguments& arguments, ColorConvKind kind,
                                     const ColorConvParamBase& block) const
{
    // The visitor holds a reference to the arguments, so the index and the first failure reach the
    // caller although the visitor itself is temporary.
    forEachStage(kind, block, StageArguments{arguments, buffers_.data(), dummy_});
}

ModuleStatus DeviceTables::release(ClKernelHelper& helper)
{
    ModuleStatus status = helper.releaseMem(dummy_);
    // Goes on after a failure, so that one bad release does not keep the other buffers alive.
    for (ClMemory& buffer : buffers_)
        keepFirstFailure(status, helper.releaseMem(buffer));
    return status;
}

} // namespace talvo_plexa
