// The coefficients of one sub-image, between entropy decoding and the inverse transform.
#pragma once

#include "decoder/picture_header.h"
#include "decoder/wavelet/geometry.h"
#include "decoder/wavelet/linebased_image.h"

namespace talvo_plexa {

template <class Sample>
struct Subband : Rect {
    BandId id;
    LinebasedImage<Sample> ring;
};

/// The coarsest resolution has the one band LL; each finer one has HL, LH and HH.
template <class Sample>
struct Resolution : Rect {
    std::vector<Subband<Sample>> bands;
};

template <class Sample>
class Component : public Rect {
public:
    /// A sub-image transformed `levels` times, of which the `dropped` finest are not decoded. The rings hold
    /// `ringGroups` slices or line groups.
    Component(const Rect& rect, int levels, int dropped, int ringGroups) : Rect(rect), levels_(levels)
    {
        const auto addResolution = [&](int depth, std::initializer_list<BandId> ids) {
            Resolution<Sample>& resolution = resolutions.emplace_back(Resolution<Sample>{inBand({depth})});
            for (const BandId& id : ids) {
                const Rect band = inBand(id);
                const int ringRows = std::clamp(band.height(), 1, ringGroups * (kRowsPerGroup >> id.depth));
                resolution.bands.push_back({band, id, {band.width(), ringRows}});
            }
        };
        addResolution(levels, {{levels}});
        for (int depth = levels; depth > dropped; --depth)
            addResolution(depth - 1, {{depth, true, false}, {depth, false, true}, {depth, true, true}});
    }

    /// Only a colour's first sub-image is; the others are one band of plain samples.
    bool isTransformed() const { return levels_ > 0; }
    const LinebasedImage<Sample>& lowBand() const { return resolutions.front().bands.front().ring; }

    /// Calls `decodeRow(row, width)` for each row of `band` in the slice or line group that starts at grid row `top`.
    template <class DecodeRow>
    void forEachBandRow(Subband<Sample>& band, int top, DecodeRow decodeRow)
    {
        const Rect rows = Rect{x0, std::max(top, y0), x1, std::min(top + kRowsPerGroup, y1)}.inBand(band.id);
        for (int y = rows.y0; y < rows.y1; ++y)
            decodeRow(band.ring.row(y), band.width());
    }

    std::vector<Resolution<Sample>> resolutions; ///< Those that are decoded, the coarsest first.

private:
    int levels_;
};

} // namespace talvo_plexa
