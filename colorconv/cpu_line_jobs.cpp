/*
 * Turns a pair of formats known only at run time into a function compiled for exactly that reader
 * and writer. Each kind of conversion lists its readers and writers; `findPair` matches the input
 * format first, then the output format, and keeps the address of the `lineJob` for the two. The
 * lists alone decide which pairs exist.
 */
#include "colorconv/cpu_line_jobs.h"

#include "colorconv/kernels/line_kernel.h"
#include "colorconv/kernels/readers.h"
#include "colorconv/kernels/writers.h"

namespace talvo_plexa {
namespace {

template <class... Formats>
struct FormatList {
};

/// Calls `use` with the member of the list that handles `format`, if there is one.
template <class... Formats, class Use>
void withFormat(FormatList<Formats...>, VideoFormat format, Use use)
{
    ((Formats::kFormat == format ? use(Formats{}) : void()), ...);
}

/// Every reader is paired with every writer here, and nowhere else.
template <class Readers, class Writers>
WorkerFn findPair(VideoFormat input, VideoFormat output)
{
    // Stays null unless both lookups match, since only the inner lambda assigns it.
    WorkerFn job = nullptr;
    withFormat(Readers{}, input, [&]<class Reader>(Reader) {
        withFormat(Writers{}, output, [&]<class Writer>(Writer) { job = lineJob<Reader, Writer>; });
    });
    return job;
}

} // namespace

WorkerFn CpuDevelopment::findLineJob(VideoFormat input, VideoFormat output)
{
    using Readers = FormatList<RgbF32Reader, RgbU16Reader>;
    using Writers = FormatList<RgbF32Writer, RgbU16Writer, RgbU16PackedWriter, RgbaU16PackedWriter>;
    return findPair<Readers, Writers>(input, output);
}

WorkerFn CpuAdjustment::findLineJob(VideoFormat input, VideoFormat output)
{
    using Readers = FormatList<RgbF32Reader, RgbU16Reader, Yuv422U16Reader, V210Reader, Ayuv16Reader, R10kReader,
                               Argb16Reader, Yuv422U16SemiPlanarReader>;
    using Writers = FormatList<RgbF32Writer, RgbF16Writer, RgbU16Writer, Rgba8Writer, Bgra8Writer, BgraF32Writer,
                               Yuv444U16Writer, Yuv422U16Writer, R210Writer, V210Writer>;
    // Eight readers by ten writers: 80 jobs are instantiated here, so one more format adds a whole
    // row or column.
    return findPair<Readers, Writers>(input, output);
}

} // namespace talvo_plexa
