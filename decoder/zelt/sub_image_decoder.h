#pragma once

#include "decoder/entropy/line_decoder.h"
#include "decoder/wavelet/component.h"
#include "decoder/zelt/codestream.h"

namespace talvo_plexa {

/// Finds the packets of one sub-image in a frame, and decodes their line groups into the sub-image's rings.
template <class Sample>
class SubImageDecoder {
public:
    /// The sub-image's resolutions are part `part` of the layers from `firstLayer` on.
    SubImageDecoder(Component<Sample>& component, size_t firstLayer, size_t part)
        : component_(component), firstLayer_(firstLayer), part_(part),
          packets_(component.resolutions.size(), std::vector<LineGroup>(lineGroupCount(component)))
    {
    }

    /// Where the last of the parts that are decoded ends.
    uint64_t dataEnd(const LayerTable& table) const
    {
        uint64_t end = 0;
        for (size_t level = 0; level < packets_.size(); ++level) {
            if (const Part& part = partOf(table, level); part.size != 0)
                end = std::max(end, part.offset + part.size);
        }
        return end;
    }

    /// `frame` reaches `dataEnd`. False when a packet is absent or malformed.
    bool parsePackets(ByteView frame, const LayerTable& table)
    {
        frame_ = frame;
        for (size_t level = 0; level < packets_.size(); ++level) {
            const Part& part = partOf(table, level);
            const size_t bandCount = component_.resolutions[level].bands.size();
            if (part.size == 0 || !parsePacketHeader(frame, part, bandCount, packets_[level]))
                return false;
        }
        return true;
    }

    /// Different line groups may be decoded at the same time.
    void decodeLineGroup(int index, int precision)
    {
        for (size_t level = 0; level < packets_.size(); ++level) {
            const LineGroup& group = packets_[level][index];
            BitReader reader(frame_.subspan(group.offset), group.size);
            auto& bands = component_.resolutions[level].bands;
            for (size_t band = 0; band < bands.size(); ++band)
                decodeBandRows(reader, bands[band], index, Quantiser::midpoint(group.shifts[band]), precision);
        }
    }

private:
    const Part& partOf(const LayerTable& table, size_t level) const { return table.parts[firstLayer_ + level][part_]; }

    void decodeBandRows(BitReader& reader, Subband<Sample>& band, int index, const Quantiser& quantiser, int precision)
    {
        const bool isDifferential = component_.isTransformed() && &band.ring == &component_.lowBand();
        component_.forEachBandRow(band, kFirstGroupRow + index * kRowsPerGroup, [&](Sample* row, int width) {
            if (isDifferential)
                decodeDifferentialRow(reader, quantiser, row, width, precision);
            else
                lines_.decodeGroupLine(reader, quantiser, row, width);
        });
    }

    /// The differences may be wider than `Sample`; only their sums are saturated.
    void decodeDifferentialRow(BitReader& reader, const Quantiser& quantiser, Sample* row, int width, int precision)
    {
        constexpr int kGuardBits = 3;

        std::array<int32_t, (kMaxZeltWidth >> kWaveletLevels) + kGroupSize> buffer;
        const std::span values = std::span(buffer).first(width);
        lines_.decodeGroupLine(reader, quantiser, values.data(), width);
        integrateLowBand(values, precision + kGuardBits);
        std::ranges::transform(values, row, saturate<Sample>);
    }

    const LineDecoder lines_;
    Component<Sample>& component_;
    size_t firstLayer_, part_;
    ByteView frame_;
    std::vector<std::vector<LineGroup>> packets_; ///< By resolution, then by line group.
};

} // namespace talvo_plexa
