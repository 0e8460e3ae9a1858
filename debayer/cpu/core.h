// What all demosaicing methods have in common. Each is a pipeline of steps over rings of lines, two rows at a time.
#pragma once

#include "debayer/cpu/lines.h"
#include "debayer/cpu/row_writer.h"
#include "debayer/cpu/rows.h"
#include "debayer/cpu/sample_reader.h"

namespace talvo_plexa {

enum class CoreKind : uint32_t { Std = 0, Dlm = 1, SglStd = 2, SglDlm = 3, Dbr8k = 4 };

/// Beyond the picture's edges a core reads the mosaic's mirror image (see `mirrorIndex`), and computes every step there
/// as inside, as far as the pixels that it writes need.
struct CoreTraits {
    bool singleBayer = false;
    bool usesToneCurve = false;
    /// Columns by which a window reaches beyond those that it writes, on each side: more than any output pixel needs.
    int apronColumns = 0;
    /// Rows above the picture that the steps compute: as far up as an output row reaches. Below the picture they go
    /// on while the output needs them.
    int apronRows = 0;
    int latency = 0; ///< Image rows by which the output lags the input; no fewer than `apronRows`.
    int scale = 1;   ///< Output pixels per image pixel, each way.
};

CoreTraits getCoreTraits(CoreKind kind);

/// How a kind of core finds its way in the planes of an image.
struct CoreLayout {
    CoreTraits traits;
    int width = 0;
    int height = 0;        ///< Image rows.
    bool threaded = false; ///< Other processor cores write the source and read the output.

    /// In a mosaic, `imageRows` is even.
    MosaicRows below(const MosaicRows& src, int imageRows) const;
    RgbRows below(const RgbRows& dst, int imageRows) const;
};

/// A group of output pixels.
struct Pixels {
    static constexpr int kCount = kGroup;
    Floats red, green, blue;

    TALVO_PLEXA_INLINE void store(const RgbRows& dst) const
    {
        SseLanes::store(dst.red, red);
        SseLanes::store(dst.green, green);
        SseLanes::store(dst.blue, blue);
    }
};

/// A group of pairs of output pixels.
struct PixelPairs {
    static constexpr int kCount = 2 * kGroup;
    Pixels even, odd;

    TALVO_PLEXA_INLINE void store(const RgbRows& dst) const
    {
        SseLanes::storeInterleaved(dst.red, even.red, odd.red);
        SseLanes::storeInterleaved(dst.green, even.green, odd.green);
        SseLanes::storeInterleaved(dst.blue, even.blue, odd.blue);
    }
};

/// Demosaics one column strip. It reads a window a little wider than what it writes, and so needs nothing from the
/// strips beside it: where the window reaches beyond the picture, it holds the mosaic's mirror image. One thread at a
/// time uses a core.
class CpuDebayerCore {
public:
    virtual ~CpuDebayerCore();

    /// The strip writes the image columns from the even `begin` to `end`; `tone` is the reader's curve, if any. False
    /// when memory is short.
    [[nodiscard]] bool initialize(const CoreLayout& layout, int begin, int end, const SampleReader& reader,
                                  const ToneTables* tone);

    /// Starts a frame.
    void reset();

    /// Inputs an even number of image rows, and writes as many once the latency has passed. Both `src` and `dst` point
    /// at column 0 of the image.
    void process(const MosaicRows& src, const RgbRows& dst, int rows);

    virtual InstructionSet instructionSet() const = 0;

protected:
    CpuDebayerCore();

    /// Takes image rows `row` and `row + 1` of the picture into the mosaic's rings.
    virtual void input(const MosaicRows& src, int row) = 0;

    /// Moves every step but the output on by two rows, to where the latest are rows `row` and `row + 1`, which may lie
    /// beyond the picture's top or bottom.
    virtual void advance(int row) = 0;

    /// Calls `writeRow` for what an image row becomes: one output row, or two at double resolution.
    virtual void outputLines(int row) = 0;

    /// Fills lines `row` and `row + 1` of both rings.
    template <class GreenRing, class ColourRing>
    void inputLines(const MosaicRows& src, int row, const GreenRing& green, const ColourRing& colour) const
    {
        inputLines(src, {{green[row].data, green[row + 1].data}, {colour[row].data, colour[row + 1].data}});
    }

    /// Writes this strip's share of the next output row. `formula` answers `Pixels` or `PixelPairs` for a group of a
    /// line.
    template <class Formula>
    TALVO_PLEXA_INLINE void writeRow(Colours colours, Formula formula)
    {
        constexpr int kCount = decltype(formula(0))::kCount;
        const RgbRows lines = writer_.lines().as(colours);
        const auto [begin, end] = writer_.columns();
        for (ptrdiff_t group = begin / kCount; group * kCount < end; ++group)
            formula(group * kGroup).store(lines.advanced(group * kCount));
        finishRow();
    }

    LineStore lines_;
    SampleReader reader_;
    int lineWidth_ = 0;   ///< Entries that a row of the window fills: half its width for a single-Bayer mosaic.
    int pictureRows_ = 0; ///< For the mosaic's rings.

private:
    void inputLines(const MosaicRows& src, const InputLines& lines) const;
    bool canAdvance() const;
    void prefetchRows(const MosaicRows& src) const;
    void finishRow();

    CoreLayout layout_;
    InputWindow window_;
    RowWriter writer_;
    RgbRows nextRow_; ///< In the picture, at the strip's first column.
    int begin_ = 0;
    int rowsInput_ = 0;
    int stepRow_ = 0; ///< Where `advance` goes next; it starts above the picture.
};

/// A new core, or null when memory is short. The double-resolution core has only the SSE2 form.
CpuDebayerCore* newCoreSse2(CoreKind kind);
CpuDebayerCore* newCoreSsse3(CoreKind kind);

} // namespace talvo_plexa
