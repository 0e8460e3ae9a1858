/*
 * Turns grids of coefficients into the body of a test frame, either as raw slices or as ZELT
 * layers. Both layouts share one line coder: the rows of a band are picked out of a grid, split
 * into groups of four and written as bits, which are then padded to bytes. Raw slices hold all
 * sub-images for eight rows at a time, while a ZELT layer holds one packet per colour for a
 * resolution. Sizes come ahead of the data they describe, so the data is coded into buffers first.
 * A stretch makes a taller picture by listing coded groups again instead of coding them anew.
 */
#include "tests/encoder/codestream_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>
#include <stdexcept>

namespace talvo_plexa::test {
namespace {

constexpr size_t kUnit = 16;

// Collects bits with the highest first. Between calls fewer than 32 bits are pending, in the low
// end of pending_; what lies above them was already written and is ignored.
class BitWriter {
public:
    /// Up to 32 bits.
    void put(uint64_t bits, int count)
    {
        // `bits` must not reach beyond `count`, or it would alter bits already pending. At most 31
        // pending and 32 new bits fit into 64.
        pending_ = pending_ << count | bits;
        // With 30 bits pending, 5 more make 35: the upper 32 leave as a word and 3 stay. The swap
        // puts the word's first bit into its first byte on a little-endian host.
        if ((pendingBits_ += count) >= 32)
            words_.push_back(__builtin_bswap32(static_cast<uint32_t>(pending_ >> (pendingBits_ -= 32))));
    }

    void putUnary(int zeros) { put(1, zeros + 1); }

    /// Appends what was written, padded to a whole byte, and starts anew.
    void flushTo(Bytes& bytes)
    {
        // The size is taken before the padding, which fills up the last word. 35 bits give one
        // word and 3 pending bits, so 4 + 1 = 5 of the 8 bytes are kept.
        const size_t size = 4 * words_.size() + (pendingBits_ + 7) / 8;
        put(0, 32 - pendingBits_);
        const auto* first = reinterpret_cast<const uint8_t*>(words_.data());
        bytes.insert(bytes.end(), first, first + size);
        words_.clear();
    }

private:
    std::vector<uint32_t> words_;
    uint64_t pending_ = 0;
    int pendingBits_ = 0;
};

// A 0 means no change; otherwise a 1, a direction bit, step - 1 zeros and a closing 1. From 1 to 3
// is 1001 and from 3 to 1 is 1101. From 3 to 0 is 1100, with no closing 1, as the width can fall
// no further.
void putWidthCode(BitWriter& out, int from, int to)
{
    const int step = std::abs(to - from);
    if (step == 0)
        out.put(0, 1);
    else if (to == 0)
        out.put(uint64_t{0b11} << (step - 1), step + 1);
    else
        out.put((to > from ? 0b10u : 0b11u) << step | 1, step + 2);
}

// `run` is at least 1. Its binary form follows one zero fewer than it has digits, so 5 is 00101. A
// run to the end of the line is zeros alone: with 8 remaining it is 000, which no shorter run can
// start with, since 7 has just two leading zeros.
void putZeroRun(BitWriter& out, uint32_t run, uint32_t remaining)
{
    if (run == remaining)
        return out.put(0, static_cast<int>(std::bit_width(remaining - 1)));
    out.put(run, 2 * static_cast<int>(std::bit_width(run)) - 1);
}

/// `line` has whole groups of four.
void putLine(BitWriter& out, std::span<const int32_t> line)
{
    const auto groups = static_cast<uint32_t>(line.size() / 4);
    const auto widthOf = [&](uint32_t g) {
        const int32_t* v = line.data() + 4 * g;
        // Joining the magnitudes gives the width of the largest. The bound matters for an empty
        // line, which a band without columns has; it is coded as a single 0 bit.
        const uint32_t bits = g < groups ? std::abs(v[0]) | std::abs(v[1]) | std::abs(v[2]) | std::abs(v[3]) : 0;
        return static_cast<int>(std::bit_width(bits));
    };

    int width = widthOf(0);
    putWidthCode(out, 0, width);
    for (uint32_t g = 0; g < groups; ++g) {
        if (width == 0) {
            const uint32_t start = g;
            // The condition also sets width, which after the loop belongs to the group that ended
            // the run.
            while (g < groups && (width = widthOf(g)) == 0)
                ++g;
            putZeroRun(out, g - start, groups - start);
            if (g == groups)
                return;
            // That group has a width of at least 1, so one less is written.
            out.putUnary(width - 1);
        }
        uint32_t signs = 0;
        int signCount = 0;
        for (const int32_t value : line.subspan(4 * g, 4)) {
            out.put(std::abs(value), width);
            // A zero takes no sign bit: 3, 0, -1, 2 give the three bits 010.
            signs = signs << (value != 0) | (value < 0);
            signCount += value != 0;
        }
        if (g + 1 < groups) {
            const int next = widthOf(g + 1);
            putWidthCode(out, width, next);
            width = next;
        }
        // The signs come after the width of the next group, not straight after the magnitudes. The
        // last group has no such width in between.
        out.put(signs, signCount);
    }
}

/// A band's coefficients are those at (`x`, `y`) modulo `step`.
struct Band {
    int step, x, y;
};

std::vector<Band> bandsOf(int resolution, bool transformed)
{
    if (resolution == 0)
        return {{transformed ? 8 : 1, 0, 0}};
    // Resolution 1 has a step of 8 and offsets of 4, resolution 3 a step of 2 and offsets of 1.
    // Together with the single band of resolution 0 they cover each position once.
    const int half = 8 >> resolution;
    return {{2 * half, half, 0}, {2 * half, 0, half}, {2 * half, half, half}};
}

/// Codes what a band has in the eight rows from `top` on.
void putBandRows(BitWriter& out, const Grid& grid, const Band& band, int top, bool differential = false)
{
    const int count = (grid.width - band.x + band.step - 1) / band.step;
    // Rounded up to whole groups. The entries past count stay 0 for each row, as the loops below
    // do not touch them.
    std::vector<int32_t> line((count + 3) / 4 * 4);
    const int end = std::min(top + 8, grid.bottom);
    for (int y = Grid::firstRow(std::max(top, grid.top), band.step, band.y); y < end; y += band.step) {
        const int32_t* row = grid.row(y);
        for (int i = 0; i < count; ++i)
            line[i] = row[band.x + i * band.step];
        // Runs from right to left, so that the left neighbour is still the original value: 5, 7, 6
        // becomes 5, 2, -1.
        for (int i = count - 1; differential && i > 0; --i)
            line[i] -= line[i - 1];
        putLine(out, line);
    }
}

size_t unitsFor(size_t bytes)
{
    return (bytes + kUnit - 1) / kUnit;
}

size_t padToUnits(Bytes& bytes)
{
    bytes.resize(unitsFor(bytes.size()) * kUnit);
    return bytes.size() / kUnit;
}

void append(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

/// Slices and sub-slices have the same header. Its quantiser fields stay 0.
void appendRawHeader(Bytes& bytes, size_t index, size_t units)
{
    // 8 + 6 + 2 bytes make exactly one unit, so a header does not disturb the alignment.
    appendBigEndian(bytes, index, 8);
    appendBigEndian(bytes, 0, 6);
    appendBigEndian(bytes, units, 2);
}

/// The groups of the tall picture.
std::vector<const Bytes*> stretched(const std::vector<Bytes>& groups, const Stretch& stretch)
{
    std::vector<const Bytes*> all;
    // The result points into `groups`, which has to outlive it and must not grow meanwhile.
    for (int index = 0; index < std::ssize(groups) + stretch.addedGroups; ++index)
        all.push_back(&groups[stretch.source(index)]);
    return all;
}

/// A packet's header, then its line groups.
class Packet {
public:
    Packet(const Grid& grid, int resolution, bool transformed, const Stretch& stretch)
    {
        const std::vector<Band> bands = bandsOf(resolution, transformed);
        BitWriter bits;
        // Line groups start at row 4, so the first one covers rows 4 to 11, whereas raw slices
        // start at row 0.
        for (int top = 4; top < grid.bottom; top += 8) {
            for (const Band& band : bands)
                putBandRows(bits, grid, band, top, transformed && resolution == 0);
            bits.flushTo(coded_.emplace_back());
            if (coded_.back().size() > UINT16_MAX)
                throw std::length_error("a line group is too noisy for its length field");
        }

        // Taken once coded_ is complete, since adding to it could move its elements.
        groups_ = stretched(coded_, stretch);
        for (const Bytes* group : groups_) {
            bits.put(group->size(), 16);
            bits.put(0, 4 * static_cast<int>(bands.size()));
            dataBytes_ += group->size();
        }
        Bytes table;
        bits.flushTo(table);

        // padToUnits also pads the table, which has to happen before it is appended below.
        appendBigEndian(header_, padToUnits(table), 2);
        appendBigEndian(header_, unitsFor(dataBytes_), 3);
        appendBigEndian(header_, 0x4000 | bands.size() << 6, 2);
        appendBigEndian(header_, groups_.size(), 2);
        header_.push_back(16);
        padToUnits(header_);
        append(header_, table);
    }
    // Moving hands over the buffer of coded_, so the pointers in groups_ stay valid; a copy would
    // point into the other packet. Declaring this also removes the copy constructor.
    Packet(Packet&&) = default;

    size_t units() const { return unitsFor(header_.size() + dataBytes_); }

    void appendTo(Bytes& frame) const
    {
        append(frame, header_);
        for (const Bytes* group : groups_)
            append(frame, *group);
        // Pads the whole frame, so the frame must be a multiple of 16 bytes long before the packet
        // for units() to agree with what is written.
        padToUnits(frame);
    }

private:
    Bytes header_;
    std::vector<Bytes> coded_;
    std::vector<const Bytes*> groups_;
    size_t dataBytes_ = 0;
};

} // namespace

void appendBigEndian(Bytes& bytes, uint64_t value, int count)
{
    // A shift by 64 bits is undefined, so the check is left out for 8 bytes.
    if (count < 8 && value >> 8 * count != 0)
        throw std::length_error("a value is too large for its field");
    while (count-- > 0)
        bytes.push_back(static_cast<uint8_t>(value >> 8 * count));
}

void writeRawSlices(const SubImages& colours, const Stretch& stretch, Bytes& frame)
{
    // The first grid of each colour comes first and the further ones after all three, so a
    // position below the number of colours marks a transformed grid.
    std::vector<const Grid*> order = {&colours[0][0], &colours[1][0], &colours[2][0]};
    for (const std::vector<Grid>& colour : colours) {
        for (const Grid& further : std::span(colour).subspan(1))
            order.push_back(&further);
    }

    BitWriter bits;
    std::vector<Bytes> payloads;
    for (int slice = 0; 8 * slice < order[0]->bottom; ++slice) {
        Bytes& payload = payloads.emplace_back();
        for (size_t position = 0; position < order.size(); ++position) {
            const bool transformed = position < colours.size();
            for (int resolution = 0; resolution < (transformed ? 4 : 1); ++resolution) {
                for (const Band& band : bandsOf(resolution, transformed))
                    putBandRows(bits, *order[position], band, 8 * slice);
            }
            Bytes data;
            bits.flushTo(data);
            // A sub-slice's size counts its data alone, while the slice below adds 1 for its own
            // header.
            appendRawHeader(payload, position, padToUnits(data));
            append(payload, data);
        }
    }
    // Numbers are given after stretching, so a payload that occurs twice gets two different ones.
    for (size_t slice = 0; const Bytes* payload : stretched(payloads, stretch)) {
        appendRawHeader(frame, slice++, 1 + unitsFor(payload->size()));
        append(frame, *payload);
    }
}

void writeZeltLayers(const SubImages& colours, const Stretch& stretch, const std::array<int16_t, 6>& matrixTerms,
                     Bytes& frame)
{
    std::array<std::vector<Packet>, 5> layers;
    for (int resolution = 0; resolution < 4; ++resolution) {
        for (const std::vector<Grid>& colour : colours)
            layers[resolution].emplace_back(colour[0], resolution, true, stretch);
    }
    // The fifth layer has a single packet, from the second grid of the first colour, which must
    // therefore exist.
    layers[4].emplace_back(colours[0][1], 0, false, stretch);

    Bytes records;
    size_t allUnits = 0;
    for (const std::vector<Packet>& parts : layers) {
        size_t units = 0;
        records.push_back(static_cast<uint8_t>(parts.size()));
        for (const Packet& part : parts) {
            appendBigEndian(records, part.units(), 3);
            units += part.units();
        }
        // Each record starts on a unit: three parts take 1 + 3 * 3 = 10 bytes and are padded to
        // 16.
        padToUnits(records);
        appendBigEndian(frame, units, 3);
        allUnits += units;
    }
    appendBigEndian(frame, 0, 5);
    for (const int16_t term : matrixTerms)
        appendBigEndian(frame, static_cast<uint16_t>(term), 2);
    append(frame, records);
    frame.reserve(frame.size() + allUnits * kUnit);
    for (const std::vector<Packet>& parts : layers) {
        for (const Packet& part : parts)
            part.appendTo(frame);
    }
}

} // namespace talvo_plexa::test
