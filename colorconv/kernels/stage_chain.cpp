/*
 * Binds the colour stage functions into two sets, one for runs of blocks and one for single
 * pixels, and passes the chosen set to forEachStage with the adjustment's parameters. Both sets
 * share one runner, so a stage's enable flag is tested in the same place for either.
 */
#include "colorconv/kernels/stage_chain.h"

#include "colorconv/color_stages.h"

namespace talvo_plexa {
namespace {

/// Applies each enabled stage to `pixels` with one form of the stage functions.
template <class Pixels, auto Lut1d, auto LutY, auto Trilinear, auto Tetrahedral, auto AscCdl, auto Matrix>
struct StageRunner {
    // A reference in the scalar form, so that the stages change the caller's pixel in place.
    Pixels pixels;

    // The cube runs only if both its own flag and the curve's are set. It takes the curve's output
    // as its input, so the curve has to come first.
    void colorOpt(const Lut1dParam& curve, const Lut3dParam& cube)
    {
        apply<Lut1d>(curve);
        if (curve.enable)
            apply<Trilinear>(cube);
    }
    void lut1d(const Lut1dParam& stage) { apply<Lut1d>(stage); }
    void lutY(const Lut1dParam& stage) { apply<LutY>(stage); }
    void lut3d(const Lut3dParam& stage) { apply<Tetrahedral>(stage); }
    void ascCdl(const AscCdlParam& stage) { apply<AscCdl>(stage); }
    void matrix(const Matrix33Param& stage) { apply<Matrix>(stage); }

    template <auto Function, class Stage>
    void apply(const Stage& stage)
    {
        if (stage.enable)
            Function(pixels, stage);
    }
};

using VectorStages =
    StageRunner<PixelRun, doLookup1d4, doLookupY4, doLookup3dCopies4, doLookup3dTetrahedral4, doAscCdl4, doMatrix33x4>;
using ScalarStages =
    StageRunner<Pixel&, doLookup1d, doLookupY, doLookup3dCopies, doLookup3dTetrahedral, doAscCdl, doMatrix33>;

} // namespace

void runStages(PixelRun run, const ColorConvAdjustmentParam& param)
{
    forEachStage(ColorConvKind::Adjustment, param, VectorStages{run});
}

void runStages(Pixel& pixel, const ColorConvAdjustmentParam& param)
{
    forEachStage(ColorConvKind::Adjustment, param, ScalarStages{pixel});
}

void runCameraMatrix(PixelRun run, const ColorConvAdjustmentParam& param)
{
    VectorStages{run}.matrix(param.ict_matrix33);
}

} // namespace talvo_plexa
