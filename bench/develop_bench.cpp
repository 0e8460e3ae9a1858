// Whole developments of noisy frames through the public interface. Pixels are those of the frame's active picture.
#include "bench/throughput.h"
#include "tests/api/host.h"
#include "tests/encoder/encoder.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace talvo_plexa::bench {
namespace {

// The type selects the encoded frame, while the group and the size go into the request. All three
// have to describe the same kind of clip.
struct Clip {
    BITSTREAM_TYPE type;
    BITSTREAM_GROUP group;
    ImageSizeInfo size;
};

constexpr Clip k4K{KB7_ZELT_BITSTREAM_4K, BITSTREAM_KB7_ZELT, test::k4KSize};
constexpr Clip k6K{MZ_ZELT_BITSTREAM_6K_17_9, BITSTREAM_MZ_ZELT, {6080, 3224, 6054, 3192}};

/// Encoding takes longer than measuring, so each clip's frame is made once.
const test::Picture& frameOf(const Clip& clip)
{
    // The key is the type alone, so two clips of one type would share a frame whatever their
    // sizes. References into a std::map survive later insertions, so a returned frame stays valid
    // when another clip is added.
    static std::map<BITSTREAM_TYPE, test::Picture> frames;
    if (!frames.contains(clip.type))
        frames[clip.type] = test::Picture(test::encodeNoisy({clip.type}).bytes);
    return frames[clip.type];
}

/// A grade as a colourist's host would send it: log curve, matrix, 33-point cube, CDL and display curve, to v210.
class Grade {
public:
    Grade()
    {
        for (size_t i = 0; i < kCurveSize; ++i) {
            const float x = static_cast<float>(i) / (kCurveSize - 1);
            // Maps 0 to 0 and 1 to log2(64) / 6 = 1, so the curve covers the same range as its
            // input.
            toLog_[i] = std::log2(1 + 63 * x) / 6;
            // An S-shaped curve that leaves 0, 0.5 and 1 where they are.
            toDisplay_[i] = x * x * (3 - 2 * x);
        }
        // The remainder picks one coordinate of the cube, 0 to 32, and the power bends it
        // slightly: 16 gives 0.5 to the power 1.1, about 0.467.
        const auto bent = [](size_t index) {
            return std::pow(static_cast<float>(index % kCubeSize) / (kCubeSize - 1), 1.1f);
        };
        // Four floats an entry, with blue running fastest and red slowest. Entry 2281 = 2 * 1089 +
        // 3 * 33 + 4 has the coordinates 2, 3 and 4. The fourth float stays at the zero that the
        // vector was created with.
        for (size_t i = 0; i < cube_.size() / 4; ++i) {
            cube_[4 * i] = bent(i / (kCubeSize * kCubeSize));
            cube_[4 * i + 1] = bent(i / kCubeSize);
            cube_[4 * i + 2] = bent(i);
        }
    }

    // The result holds pointers into this object's vectors, so the `Grade` has to live as long as
    // the control is in use.
    PlexaControlColorConv control()
    {
        PlexaControlColorConv color = test::cameraColor(COLOR_FORMAT_V210);
        color.out_black = 64;
        color.out_white = 940;
        color.lin2log_lut1d_enable = color.ict_lut3d_enable = color.asccdl_enable = color.oct_lut1d_enable = true;
        // The tables are built for inputs from 0 to 1, so their ranges have to end at 1 too.
        color.lin2log_lut1d_in_max = color.ict_lut3d_in_max = color.oct_lut1d_in_max = color.asccdl_norm = 1;
        color.lin2log_lut1d_table_r = toLog_.data();
        color.ict_lut3d_table = cube_.data();
        color.ict_lut3d_size = kCubeSize;
        color.slope_r = color.slope_g = color.slope_b = 1.05f;
        color.power_r = color.power_g = color.power_b = color.sat = 0.9f;
        color.oct_lut1d_table_r = toDisplay_.data();
        return color;
    }

private:
    static constexpr size_t kCurveSize = 65536, kCubeSize = 33;

    // Written as a copy from a sized vector because a member initialiser cannot use parentheses,
    // and braces around the size would make a vector of one element.
    std::vector<float> toLog_ = std::vector<float>(kCurveSize);
    std::vector<float> toDisplay_ = std::vector<float>(kCurveSize);
    std::vector<float> cube_ = std::vector<float>(4 * kCubeSize * kCubeSize * kCubeSize);
};

enum class Color { Matrix, OptimizedMatrix, GradeToV210 };

void develop(benchmark::State& state, const Clip& clip, OUTPUT_RESOLUTION resolution, DEBAYER_QUALITY quality,
             Color color = Color::Matrix)
{
    test::DevelopRequest request = test::developRequest(clip.group, clip.size, resolution);
    // The graded run uses the plain matrix mode as well; its curves, cube and CDL come in through
    // `request.color`.
    request.control.process_mode =
        color == Color::OptimizedMatrix ? PROCESS_MODE_OPTIMIZED_MATRIX : PROCESS_MODE_MATRIX;
    request.control.debayer_quality = quality;
    request.control.output_format = OUTPUT_FORMAT_RGB_U16_PLANAR;
    request.control.number_of_threads = threadCount(state);
    // Built even when no grade is asked for. It is declared ahead of `host`, and so destroyed
    // after it, because the request may point into its tables.
    Grade grade;
    if (color == Color::GradeToV210)
        request.color = grade.control();

    // The first use of a clip encodes its frame here, outside the timed part.
    const test::Picture& frame = frameOf(clip);
    test::Developer host(request);
    // With PLEXA_BENCH_PROFILE set, each development ends with the time of every stage on the standard error stream.
    const bool profiled = std::getenv("PLEXA_BENCH_PROFILE") != nullptr;
    // Switched on ahead of `measureFrames`, so the profile takes in the warm-up frame too.
    if (profiled)
        host->enableProfile();
    test::Picture output = host.blankOutput();
    measureFrames(state, clip.size.active_width * clip.size.active_height,
                  [&] { return host.run(frame, output) == RESULT_OK; });
    if (profiled)
        host->deinitialize();
}

constexpr DEBAYER_QUALITY kStandard = DEBAYER_STANDARD_QUALITY, kHigh = DEBAYER_HIGH_QUALITY;

/// The main developments also run on the counts between, since none of them may be slower than a smaller one.
void oneToEightThreads(benchmark::internal::Benchmark* benchmark)
{
    // Eight runs, with 1, 2, 3 and so on up to 8 threads; `threadCount` reads the number back.
    // Wall-clock time is needed because the library's default, the CPU time of the main thread,
    // would miss the work of other threads.
    benchmark->ArgName("threads")->DenseRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The names may start with a digit because the macro turns them into strings and not into
// identifiers.
BENCHMARK_CAPTURE(develop, 4k_standard, k4K, OUTPUT_REZ_4K, kStandard)->Apply(oneToEightThreads);
BENCHMARK_CAPTURE(develop, 4k_high_quality, k4K, OUTPUT_REZ_4K, kHigh)->Apply(oneToEightThreads);
BENCHMARK_CAPTURE(develop, 4k_color_optimized, k4K, OUTPUT_REZ_4K, kStandard, Color::OptimizedMatrix)
    ->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(develop, 4k_half_size, k4K, OUTPUT_REZ_HALF, kStandard)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(develop, 4k_graded_to_v210, k4K, OUTPUT_REZ_4K, kStandard, Color::GradeToV210)
    ->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(develop, 6k_to_4k_standard, k6K, OUTPUT_REZ_4K, kStandard)->Apply(oneAndEightThreads);
BENCHMARK_CAPTURE(develop, 6k_to_4k_high_quality, k6K, OUTPUT_REZ_4K, kHigh)->Apply(oneToEightThreads);

} // namespace
} // namespace talvo_plexa::bench
