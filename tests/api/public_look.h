/*
 * Builds one colour look in two matching forms: the parameter block for the colour model and the
 * public control that a host hands over. Both start from the same test look for the given formats,
 * with three of its stages switched off. The request is made by copying the block's levels, table
 * pointers and coefficients field by field into the control. The tables are borrowed, not copied,
 * so keep the object alive while a request made from it is in use.
 */
#pragma once

#include "tests/api/host.h"
#include "tests/colorconv/color_model.h"

#include <algorithm>
#include <tuple>

namespace talvo_plexa::test {

/// Every stage that a host can ask for: as a request, and as the block that `matchesModel` takes.
class PublicLook {
public:
    ColorConvAdjustmentParam param(COLOR_FORMAT input, COLOR_FORMAT output) const
    {
        ColorConvAdjustmentParam param = look_.adjustment(toVideoFormat(input), toVideoFormat(output));
        param.copt_lut1d.enable = param.copt_lut3d.enable = param.oct_matrix33.enable = false;
        return param;
    }

    AdjustRequest request(uint32_t width, uint32_t height, COLOR_FORMAT input, COLOR_FORMAT output) const
    {
        AdjustRequest request = adjustRequest(width, height, input, output);
        setStagesAndLevels(*request.color, param(input, output));
        return request;
    }

private:
    static void setStagesAndLevels(PlexaControlColorConv& c, const ColorConvAdjustmentParam& p)
    {
        // The control takes pointers to non-const floats, hence the cast; the tables stay shared
        // with p.
        const auto writable = [](const float* table) { return const_cast<float*>(table); };
// The stage name is pasted into the flat field names of the control, so SET_RANGE(hdr_luty) sets
// hdr_luty_enable, hdr_luty_in_min and hdr_luty_in_max, the last two from p.hdr_luty.
#define SET_RANGE(stage) c.stage##_enable = true, c.stage##_in_min = p.stage.in_min, c.stage##_in_max = p.stage.in_max
#define SET_TABLE(stage, field) c.stage##_##field = writable(p.stage.field)
#define SET_LUT1D(stage)                                                                                               \
    SET_RANGE(stage), SET_TABLE(stage, table_r), SET_TABLE(stage, table_g), SET_TABLE(stage, table_b)
#define SET_LUTY(stage) SET_RANGE(stage), c.stage##_table = writable(p.stage.table_r)
#define SET_LUT3D(stage) SET_RANGE(stage), SET_TABLE(stage, table), c.stage##_size = p.stage.size
        SET_LUT1D(log2lin_lut1d), SET_LUT1D(input_lut1d), SET_LUT1D(lin2log_lut1d), SET_LUT1D(ict_lut1d);
        SET_LUT1D(oct_lut1d), SET_LUT1D(hdr1_lut1d), SET_LUT1D(hdr2_lut1d);
        SET_LUTY(input_luty), SET_LUTY(hdr_luty), SET_LUT3D(ict_lut3d), SET_LUT3D(oct_lut3d);
#undef SET_RANGE
#undef SET_TABLE
#undef SET_LUT1D
#undef SET_LUTY
#undef SET_LUT3D
        c.ict_matrix33_enable = c.asccdl_enable = true;
        std::ranges::copy(p.ict_matrix33.coefficients, c.ict_matrix33);
        std::tie(c.slope_r, c.slope_g, c.slope_b) = std::tuple_cat(p.asccdl.slopes());
        std::tie(c.offset_r, c.offset_g, c.offset_b) = std::tuple_cat(p.asccdl.offsets());
        std::tie(c.power_r, c.power_g, c.power_b) = std::tuple_cat(p.asccdl.powers());
        std::tie(c.asccdl_norm, c.sat) = std::tie(p.asccdl.asccdl_norm, p.asccdl.sat);
        std::tie(c.in_black, c.in_white, c.out_black, c.out_white) =
            std::tie(p.in_black, p.in_white, p.out_black, p.out_white);
    }

    TestLook look_{65536};
};

} // namespace talvo_plexa::test
