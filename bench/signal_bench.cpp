// Series computation: compute_signal per frame next to a loop that only reads the frames, and
// refresh_series for 20 plotted series over a log-sized data set (~18 M frames, 100 messages),
// synthesised in memory. Prints the figures and their ratios from one run.
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace trovoplotter;

// Three benchmark functions report their per-frame figure by dividing through this constant, so it
// has to match the frame count that single_message_data() really builds.
constexpr std::size_t single_message_frames = 10'000'000;
constexpr std::uint32_t message_count = 100;
constexpr std::size_t frames_per_message = 180'000;  // 18 M frames in all
constexpr std::size_t plotted_series = 20;

trovo::SignalMetadata signal(std::string name, std::uint64_t start, std::uint64_t size, dbc::ByteOrder order,
                             dbc::ValueType type) {
    trovo::SignalMetadata metadata;
    metadata.signal.name = name;
    metadata.signal.start_bit = start;
    metadata.signal.size = size;
    metadata.signal.byte_order = order;
    metadata.signal.value_type = type;
    metadata.signal.factor = 0.1;
    metadata.signal.offset = -40.0;
    metadata.name = std::move(name);
    metadata.unit = std::string("V");
    return metadata;
}

// One message with a little-endian unsigned and a big-endian signed signal, frames 10 ms apart.
void add_message(trovo::DataSet& data, std::uint32_t key, std::size_t frames, std::mt19937_64& random) {
    // A new key creates its entry here. A key passed twice would append a second pair of signals
    // and overwrite the frames, so callers pass distinct keys.
    trovo::MessageMetadata& metadata = data.metadata[key];
    metadata.id = key;
    // The order fixes the signal indices the benchmarks use: 0 is "Le", bytes 1 and 2 of the
    // payload, and 1 is "Be". A big-endian start bit names the most significant bit, so 23 with 12
    // bits covers byte 2 and the upper half of byte 3.
    metadata.signals.push_back(signal("Le", 8, 16, dbc::ByteOrder::LittleEndian, dbc::ValueType::Unsigned));
    metadata.signals.push_back(signal("Be", 23, 12, dbc::ByteOrder::BigEndian, dbc::ValueType::Signed));
    trovo::FrameSequence& sequence = data.frames[key];
    sequence.resize(frames);
    // Shifts each message's frames by a little so that messages do not share timestamps: key 0x100
    // starts at 2.56 ms and 0x163 at 3.55 ms, both well inside the 10 ms period.
    const double phase = key * 1e-5;
    for (std::size_t i = 0; i < frames; ++i) {
        // Time is computed from the index, not summed up, so rounding errors do not build up over
        // 10 M frames. Each frame draws once from the seeded generator, which makes the payloads
        // the same in every run.
        sequence[i] = trovo::CanFrame{
            phase + static_cast<double>(i) * 0.01, random(), key, 1, trovo::FrameFlags::None, 8};
    }
}

// Built on the first call and then shared read-only. Benchmarks call it ahead of their timed loop,
// so whichever runs first pays for the set-up outside its measurement.
const trovo::DataSet& single_message_data() {
    static const auto data = [] {
        auto set = std::make_unique<trovo::DataSet>();
        std::mt19937_64 random(1);
        add_message(*set, 0x123, single_message_frames, random);
        return set;
    }();
    return *data;
}

// The baseline for the ratios printed by main. It uses both the time and the payload of each
// frame, and the results are handed to DoNotOptimize because the compiler could otherwise drop the
// loop.
void read_frames(benchmark::State& state) {
    const trovo::FrameSequence& frames = single_message_data().frames.at(0x123);
    for (auto _ : state) {
        double times = 0;
        std::uint64_t bits = 0;
        for (const trovo::CanFrame& frame : frames) {
            times += frame.time;
            bits ^= frame.data;
        }
        benchmark::DoNotOptimize(times);
        benchmark::DoNotOptimize(bits);
    }
    // The flags multiply the frame count by the iterations, divide by the elapsed time and invert
    // the result, giving seconds per frame. A pass of 50 ms over 10 M frames gives 5e-9, shown as
    // 5n.
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(frames.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The per-frame work of compute_signal into a buffer that is reused, so that no fresh memory is
// touched: what the extraction itself costs.
void extract_into_reused_buffer(benchmark::State& state) {
    const trovo::DataSet& data = single_message_data();
    const trovo::FrameSequence& frames = data.frames.at(0x123);
    // The argument registered with Arg picks the signal, 0 or 1. The index is not bounds-checked,
    // so a further Arg needs a further signal in add_message.
    const auto& definition = data.metadata.at(0x123).signals[static_cast<std::size_t>(state.range(0))].signal;
    // Filled once before timing, so that every page of the buffer has been touched.
    SeriesArray<SeriesPoint> points;
    append_values(frames, definition, points);
    for (auto _ : state) {
        // append_values adds to what the array holds, so without this the points would pile up
        // from one iteration to the next.
        points.clear();
        append_values(frames, definition, points);
        benchmark::DoNotOptimize(points.data());
        // Together with the escaped data pointer, this makes the compiler treat the written points
        // as read, so the stores cannot be left out.
        benchmark::ClobberMemory();
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(frames.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// A series computed again (a refresh, a plot toggled again): the memory of the one before is reused.
// One computation before timing leaves its memory behind.
void compute_signal_series(benchmark::State& state) {
    const trovo::DataSet& data = single_message_data();
    const auto node = NodeId::signal(0x123, static_cast<std::uint16_t>(state.range(0)));
    benchmark::DoNotOptimize(compute_signal(data, node));
    for (auto _ : state) {
        // The series is destroyed at the end of each iteration, so giving its memory back counts
        // in the measured time and the next iteration can take it up again.
        auto series = compute_signal(data, node);
        benchmark::DoNotOptimize(series);
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(single_message_frames),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Runs like compute_signal_series, untimed first computation included, but with a fixed node.
// Having no Arg, its reported name carries no "/0", which the lookup in main relies on.
void compute_delay_series(benchmark::State& state) {
    const trovo::DataSet& data = single_message_data();
    const auto node = NodeId::signal(0x123, 0);
    benchmark::DoNotOptimize(compute_delay_signal(data, node));
    for (auto _ : state) {
        auto series = compute_delay_signal(data, node);
        benchmark::DoNotOptimize(series);
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(single_message_frames),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The first series of a session: no memory to reuse, every huge page is fresh.
void compute_signal_fresh_memory(benchmark::State& state) {
    const trovo::DataSet& data = single_message_data();
    const auto node = NodeId::signal(0x123, 0);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration's series is already destroyed here, so its memory is released
        // too. The release itself is kept out of the timing.
        series_memory::release_kept();
        state.ResumeTiming();
        auto series = compute_signal(data, node);
        benchmark::DoNotOptimize(series);
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(single_message_frames),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void refresh_plotted_series(benchmark::State& state) {
    auto data = std::make_unique<trovo::DataSet>();
    std::mt19937_64 random(2);
    for (std::uint32_t m = 0; m < message_count; ++m) add_message(*data, 0x100 + m, frames_per_message, random);

    // 20 series on 14 messages: value series of both byte orders and a few delay series.
    std::vector<PlotGroup> plots;
    PlotId next_id;
    for (std::size_t i = 0; i < plotted_series; ++i) {
        // Steps of 7 modulo 100 spread the series over the key range without repeating a key: i =
        // 14 gives 98, and i = 15 wraps round to 5.
        const std::uint32_t key = 0x100 + static_cast<std::uint32_t>((i * 7) % message_count);
        const NodeId node = NodeId::signal(key, static_cast<std::uint16_t>(i % 2));
        // Every fifth series is a delay series (i = 4, 9, 14, 19). The other 16 split evenly
        // between the two signals, as i % 2 alternates the index.
        auto series = i % 5 == 4 ? compute_delay_signal(*data, node) : compute_signal(*data, node);
        // The result is dereferenced without a check, which relies on the key and signal index
        // having been filled by add_message above.
        add_signal_auto(plots, next_id, std::move(*series));
    }
    for (auto _ : state) refresh_series(plots, *data);
    state.counters["frames"] = static_cast<double>(message_count * frames_per_message);
}

// Keeps each run's real time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as means are skipped, leaving plain runs. The time is per iteration
            // in the benchmark's own unit, so ratios hold only between benchmarks registered with
            // the same unit. A repeated run overwrites the earlier one.
            if (run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        // The base class prints the usual table; without this call only the ratios would appear.
        ConsoleReporter::ReportRuns(runs);
    }
    // Returns 0 for a benchmark that did not run, for instance one filtered out on the command
    // line, and main takes 0 as a reason to print nothing.
    double time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(read_frames)->Unit(benchmark::kMillisecond);
BENCHMARK(extract_into_reused_buffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Arg and Iterations both become part of the reported name, as in
// "compute_signal_series/0/iterations:10". Changing either here means changing the string main
// looks up, or its line silently disappears.
BENCHMARK(compute_signal_series)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(compute_delay_series)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(compute_signal_fresh_memory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(refresh_plotted_series)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = reporter.time("read_frames");
    // Both times cover one pass over the same 10 M frames, so their quotient is also the per-frame
    // ratio: 50 ms against 20 ms prints 2.50.
    const auto ratio = [&](const char* name) {
        const double t = reporter.time(name);
        if (read > 0 && t > 0) std::printf("  %-36s %6.2f x the read-only loop\n", name, t / read);
    };
    std::printf("\nOver %zu frames of one message:\n", single_message_frames);
    ratio("extract_into_reused_buffer/0");
    ratio("extract_into_reused_buffer/1");
    ratio("compute_signal_series/0/iterations:10");
    ratio("compute_signal_series/1/iterations:10");
    ratio("compute_delay_series/iterations:10");
    ratio("compute_signal_fresh_memory/iterations:5");
    // This one works on a different data set from the baseline, so it is printed as plain
    // milliseconds and not as a ratio.
    const double refresh = reporter.time("refresh_plotted_series/iterations:3");
    if (refresh > 0) {
        std::printf("refresh_series, %zu series over %zu frames in %u messages: %.1f ms\n", plotted_series,
                    message_count * frames_per_message, message_count, refresh);
    }
    benchmark::Shutdown();
    return 0;
}
