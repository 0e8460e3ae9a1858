// The parameter blocks of a chain's up to three colour modules, for its assembly and for changes between frames.
//
// They point to the caller's tables and to those of the `ColorOptLut`. Where a pixel effect follows, the "ColorConv"
// blocks write planar float, and "FormatConv" makes the output format.
#pragma once

#include "colorconv/color_conv_param.h"
#include "control/color_opt_lut.h"
#include "control/plexa_param.h"
#include "pipeline/status.h"

namespace talvo_plexa {

/// "ColorConv" of a development without a colour control.
ColorConvDevelopmentParam makeDevelopColorParam(const PlexaParam& param, const ColorOptLut& colorOpt);

// These need a colour control.

/// "ColorConv" of a development.
ColorConvAdjustmentParam makeDevelopColorConvParam(const PlexaParam& param, const ColorOptLut& colorOpt);
/// "ColorConv" of a colour adjustment; `skipLog2Lin` when "Log2Linear" precedes it.
ColorConvAdjustmentParam makeAdjustColorConvParam(const PlexaParam& param, bool skipLog2Lin);
ColorConvAdjustmentParam makeLog2LinearParam(const PlexaParam& param);
ColorConvAdjustmentParam makeFormatConvParam(const PlexaParam& param);

/// "FormatConv" without a colour control.
ColorConvDevelopmentParam makeDevelopFormatConvParam(const PlexaParam& param);

/// A colour block holds its levels in 16 bits. A pair that they cannot hold is given to it as this one, which the
/// colour stage refuses for an integer format at the very check where it refuses any other pair, after the checks that
/// come before it; a float format ignores it. `wordRefusalOfUnheldLevels` then words the refusal with the levels as
/// given. So a level is judged by one check, in one place, whatever its size.
inline constexpr struct {
    uint16_t black, white;
} kUnheldLevels{1, 0};

/// Passes `result` through. If `error` is a colour module's refusal of `kUnheldLevels`, it becomes that of the levels
/// that `param` gives, in the colour stage's words and under the module's name.
int wordRefusalOfUnheldLevels(const PlexaParam& param, int result, ErrorText& error);

/// Calls `use` with the block of "ColorConv", whichever kind this configuration takes.
template <class Use>
auto withColorConvParam(const PlexaParam& param, const ColorOptLut& colorOpt, bool skipLog2Lin, Use use)
{
    if (!param.color_conv)
        return use(makeDevelopColorParam(param, colorOpt));
    return use(param.is_development ? makeDevelopColorConvParam(param, colorOpt)
                                    : makeAdjustColorConvParam(param, skipLog2Lin));
}

} // namespace talvo_plexa
