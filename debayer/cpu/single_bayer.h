// The single-Bayer mosaic:   R G R G ...
//                            G B G B ...
//
// Each row is kept as two half-width lines, whose entry i stands for columns 2i and 2i + 1: the greens, and the
// "sites", the red or blue samples. A blue row is a red row mirrored, with red and blue exchanged, so each formula is
// written once over the row's `kSide`. Site i lies between greens i and i + kSide; green i lies between sites i and
// i - kSide.
#pragma once

#include "debayer/cpu/core.h"

namespace talvo_plexa {

constexpr int kRedRow = -1;
constexpr int kBlueRow = 1;

/// Puts a row's sites and greens in column order. In both, `red` is the row's own colour; see `Colours`.
template <int kSide>
TALVO_PLEXA_INLINE PixelPairs inColumnOrder(const Pixels& sites, const Pixels& greens)
{
    return kSide == kRedRow ? PixelPairs{sites, greens} : PixelPairs{greens, sites};
}

/// The mean of the four sites of the other colour that touch a site's corners.
template <int kSide, class Form>
TALVO_PLEXA_INLINE Floats meanOfCorners(const Rows<Form>& sites, ptrdiff_t i)
{
    return 0.25f * (sites.above.pair(i, kSide) + sites.below.pair(i, kSide));
}

} // namespace talvo_plexa
