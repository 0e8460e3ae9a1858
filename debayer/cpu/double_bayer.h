// The lattice of the double-Bayer mosaic.
//
// Every pixel (t, c) has a green sample at its centre, and at its top left corner (t - 0.5, c - 0.5) a "site", whose
// sample is red when t + c is even and blue when it is odd. Along either diagonal, greens alternate with sites of one
// colour; the four sites above, below and beside a site have the other colour.
#pragma once

#include "debayer/cpu/lines.h"

namespace talvo_plexa {

/// The neighbours of a point along a diagonal, which goes `kRise` columns to the right for each row up.
template <int kRise>
struct Diagonal {
    struct Neighbours {
        Floats upper, lower;

        TALVO_PLEXA_INLINE Floats sum() const { return upper + lower; }
    };

    /// Half a step from site `c`.
    template <class Form>
    TALVO_PLEXA_INLINE static Neighbours greensBeside(const Rows<Form>& greens, ptrdiff_t c)
    {
        return {greens.above(c, (kRise - 1) / 2), greens.here(c, (-kRise - 1) / 2)};
    }

    /// Half a step from green `c`.
    template <class Form>
    TALVO_PLEXA_INLINE static Neighbours sitesBeside(const Rows<Form>& sites, ptrdiff_t c)
    {
        return {sites.here(c, (kRise + 1) / 2), sites.below(c, (1 - kRise) / 2)};
    }

    /// A whole step from point `c`: the next ones of its own kind.
    template <class Form>
    TALVO_PLEXA_INLINE static Neighbours nextAlike(const Rows<Form>& points, ptrdiff_t c)
    {
        return {points.above(c, kRise), points.below(c, -kRise)};
    }
};

using MainDiagonal = Diagonal<-1>;
using AntiDiagonal = Diagonal<1>;

} // namespace talvo_plexa
