// The colour optimisation of the legacy families: a curve that straightens the cube's grid, and then the cube.
#pragma once

#include "colorconv/color_conv_param.h"
#include "control/bitstream_format.h"
#include "control/camera_data.h"
#include "control/levels.h"
#include "control/process_mode.h"
#include "pipeline/aligned_buffer.h"

namespace talvo_plexa {

/// Null for a family without colour optimisation.
const ColorOptTables* getColorOptTables(const BitstreamFormat& format);

/// The inverse of `curve` for each 16-bit code, normalised to `levels`. Empty if the levels do not rise or memory is
/// short.
AlignedBuffer<float> createLut1d(const ColorOptCurve& curve, Levels levels);
/// The cube normalised to `levels`, in entries of four floats. Empty as above.
AlignedBuffer<float> createLut3d(const ColorOptCube& cube, Levels levels);

/// One configuration's float tables. They are made whether or not its process mode uses them, since that can change.
class ColorOptLut {
public:
    /// One with nothing to attach.
    ColorOptLut() = default;
    /// Allocates nothing yet. A dry run goes no further, and attaches stages without tables.
    ColorOptLut(const BitstreamFormat& format, Levels levels) : tables_(getColorOptTables(format)), levels_(levels) {}

    /// False when memory is short.
    [[nodiscard]] bool build();

    /// What `build` allocates, if `mode` uses it.
    uint64_t getRequiredMemory(ProcessMode mode) const;

    /// Enables the block's colour-optimisation pair, if `mode` asks for it and the family has one.
    void attachColorOptLut(ProcessMode mode, ColorConvParamBase& block) const;

private:
    bool isUsedBy(ProcessMode mode) const { return tables_ && mode.usesColorOptimization(); }

    const ColorOptTables* tables_ = nullptr;
    Levels levels_;
    AlignedBuffer<float> colorOptLut1d_, colorOptLut3d_;
};

} // namespace talvo_plexa
