// Thinning cost per frame: one series of 10 million points, fully visible in a plot 2,000 points
// wide, thinned by walking every point and by the thinning index. Prints both, their ratio from
// the same run, the index's build time and its memory beside the points'.
#include <trovoplotter/core/plot/plot_columns.hpp>
#include <trovoplotter/core/plot/thinning.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>
#include <trovoplotter/core/plot/visible_slice.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using trovoplotter::SeriesPoint;

constexpr std::size_t point_count = 10'000'000;
constexpr double plot_width = 2000.0;

// A 1 kHz signal: a slow wave with noise and rare spikes, so columns hold varied extremes.
const std::vector<SeriesPoint>& series() {
    // Built on the first call and kept for the whole process, so every benchmark thins the same
    // points. The fixed seed makes the data identical from run to run.
    static const std::vector<SeriesPoint> points = [] {
        std::vector<SeriesPoint> p(point_count);
        std::uint64_t state = 0x9e3779b97f4a7c15ULL;
        for (std::size_t i = 0; i < p.size(); ++i) {
            // A xorshift step. The state must start non-zero, because zero would map to itself and
            // end the noise.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The top 53 bits fit a double exactly. Scaled by 2^-53 they give [0, 1), so the noise
            // lies in [-0.5, 0.5).
            const double noise = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
            const double t = static_cast<double>(i) * 1e-3;
            // At 1 ms per point the times run from 0 to 9999.999 s, about 80 periods of the sine.
            // A spike comes about once in 100,000 points, so around 100 in all.
            p[i] = {t, std::sin(t * 0.05) * 100.0 + noise + (state % 100000 == 0 ? 500.0 : 0.0)};
        }
        return p;
    }();
    return points;
}

const trovoplotter::ThinningIndex& index() {
    static const trovoplotter::ThinningIndex built = trovoplotter::build_thinning_index(series());
    return built;
}

// The view both thinning benchmarks share: time range, time span of a column and number of
// columns.
struct Frame {
    double x0, x1, span;
    std::uint64_t columns;
};

// Takes the range from the first and last points, so nothing is cut off. This needs a non-empty
// series in time order.
Frame full_view() {
    const auto& points = series();
    const std::uint64_t columns = trovoplotter::column_count(plot_width);
    const double x0 = points.front().time;
    const double x1 = points.back().time;
    return {x0, x1, trovoplotter::column_span(x0, x1, columns), columns};
}

void thin_plain_frame(benchmark::State& state) {
    const auto& points = series();
    const Frame f = full_view();
    for (auto _ : state) {
        // Slicing is timed here as in the indexed benchmark, so the ratio compares whole frames.
        const auto slice = trovoplotter::visible_slice(points, f.x0, f.x1);
        auto drawn = trovoplotter::thin_plain(std::span(points).subspan(slice.begin, slice.size()), f.x0, f.span,
                                              f.columns);
        benchmark::DoNotOptimize(drawn.data());
    }
}

void thin_indexed_frame(benchmark::State& state) {
    const auto& points = series();
    // Fetched outside the loop, so the index build never counts towards a frame.
    const auto& built = index();
    const Frame f = full_view();
    for (auto _ : state) {
        const auto slice = trovoplotter::visible_slice(points, f.x0, f.x1);
        // Takes the whole series plus the slice, where the plain version gets only the sliced
        // span.
        auto drawn = trovoplotter::thin_indexed(points, built, slice, f.x0, f.span, f.columns);
        benchmark::DoNotOptimize(drawn.data());
    }
}

void build_index(benchmark::State& state) {
    const auto& points = series();
    for (auto _ : state) {
        auto built = trovoplotter::build_thinning_index(points);
        benchmark::DoNotOptimize(built.levels.data());
    }
}

BENCHMARK(thin_plain_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(thin_indexed_frame)->Unit(benchmark::kMicrosecond);
// A fixed three iterations, in place of letting the library choose the count for this slow build.
BENCHMARK(build_index)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each run's real time (in the run's unit) so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips aggregate rows such as means. The bare function name is the key because the
            // full run name also carries suffixes such as the iteration count; a repeated run
            // overwrites the earlier one.
            if (run.run_type == Run::RT_Iteration) microseconds_[run.run_name.function_name] = in_microseconds(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const {
        const auto found = microseconds_.find(name);
        // A benchmark left out by a command-line filter gives NAN, which carries through the
        // ratios instead of stopping the summary.
        return found == microseconds_.end() ? NAN : found->second;
    }

private:
    static double in_microseconds(const Run& run) {
        // Time per iteration, in the unit the benchmark was registered with: 50 ms becomes 50,000
        // us.
        const double t = run.GetAdjustedRealTime();
        switch (run.time_unit) {
            case benchmark::kNanosecond: return t / 1e3;
            case benchmark::kMicrosecond: return t;
            case benchmark::kMillisecond: return t * 1e3;
            case benchmark::kSecond: return t * 1e6;
        }
        return t;
    }
    std::map<std::string, double> microseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Builds the points and then the index before any benchmark starts.
    series();
    index();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // These names must match the registered functions, or the lookup yields NAN.
    const double plain = reporter.time("thin_plain_frame");
    const double indexed = reporter.time("thin_indexed_frame");
    const double points_bytes = static_cast<double>(series().size() * sizeof(SeriesPoint));
    const double index_bytes = static_cast<double>(index().memory_bytes());
    std::printf("\n%zu points in %.0f columns, per frame: plain %.1f us, indexed %.1f us, plain/indexed %.1fx\n",
                point_count, plot_width, plain, indexed, plain / indexed);
    // The second figure is how many plain frames one build costs: 50,000 us against 10,000 us
    // prints 5.0.
    std::printf("index build: %.1f ms (%.1f frames of plain thinning)\n", reporter.time("build_index") / 1e3,
                reporter.time("build_index") / plain);
    std::printf("index memory: %.2f MB, %.2f %% of the points' %.0f MB (%zu levels)\n", index_bytes / 1e6,
                100.0 * index_bytes / points_bytes, points_bytes / 1e6, index().levels.size());
    return 0;
}
