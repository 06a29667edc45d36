// Cost of the live step over a long capture: 10,000 frames per second over 100 messages, drained
// at 60 displayed frames per second with 10 signals plotted. A step extends each plotted series by
// the new frames' points and rebuilds the tree only for a new key, so the cost of a displayed frame
// should follow the batch, not the length of the capture; this prints the ratio of the last
// second's cost to the first's, and what a full rebuild would cost at the end.
//
//   live_step_bench [minutes]   (default: a 10-minute and a 60-minute capture)
#include <trovoplotter/core/live/live_step.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace trovoplotter;

constexpr int message_count = 100;
constexpr int signals_per_message = 4;
constexpr std::uint32_t first_key = 0x100;
constexpr double frames_per_second = 10'000.0;
constexpr int steps_per_second = 60;
constexpr int plotted_signals = 10;

// "Message7", "Signal7_2": formatted rather than concatenated, which GCC 12 warns about falsely.
std::string numbered(const char* prefix, int first, int second) {
    char text[48];
    if (second < 0) std::snprintf(text, sizeof text, "%s%d", prefix, first);
    else std::snprintf(text, sizeof text, "%s%d_%d", prefix, first, second);
    return text;
}

dbc::Database capture_dbc() {
    dbc::Database db;
    for (int m = 0; m < message_count; ++m) {
        dbc::Message message;
        message.name = numbered("Message", m, -1);
        message.id = first_key + static_cast<std::uint32_t>(m);
        message.size = 8;
        for (int s = 0; s < signals_per_message; ++s) {
            dbc::Signal signal;
            signal.name = numbered("Signal", m, s);
            signal.start_bit = static_cast<std::uint64_t>(16 * s);
            signal.size = 16;
            signal.factor = 0.1;
            signal.unit = std::string(s % 2 ? "V" : "A");
            message.signals.push_back(std::move(signal));
        }
        db.messages.push_back(std::move(message));
    }
    for (const char* name : {"Frequency", "tv_shift", "tv_scale", "tv_decimal_places"}) {
        db.attribute_defaults.push_back({name, std::uint64_t{0}, false});
    }
    return db;
}

// Ten signals on ten different messages, in three plots.
std::vector<PlotGroup> plotted() {
    std::vector<PlotGroup> plots(3);
    for (int i = 0; i < plotted_signals; ++i) {
        SignalSeries series;
        series.key = SeriesKey::values_of(
            NodeId::signal(first_key + static_cast<std::uint32_t>(i * 7), static_cast<std::uint16_t>(i % 4)));
        plots[static_cast<std::size_t>(i % 3)].series.push_back(std::move(series));
    }
    for (std::size_t i = 0; i < plots.size(); ++i) plots[i].id = PlotId{i};
    return plots;
}

struct Capture {
    PlotterApp app;
    std::optional<support::Sender<LiveFrame>> sender;
    std::uint64_t next_frame = 0;
    std::uint64_t repaints = 0;
    RepaintHandle repaint = [this] { ++repaints; };

    Capture() {
        auto [tx, rx] = support::make_channel<LiveFrame>();
        sender.emplace(std::move(tx));
        app.live_receiver.emplace(std::move(rx));
        app.live_data.emplace();
        app.databases.push_back(
            {"capture.dbc", std::make_shared<const dbc::Database>(capture_dbc())});
    }

    // What the reader would have sent between displayed frames `step` and `step + 1`.
    void arrive(std::uint64_t step) {
        const auto end = static_cast<std::uint64_t>(static_cast<double>(step + 1) * frames_per_second / steps_per_second);
        for (; next_frame < end; ++next_frame) {
            trovo::CanFrame frame;
            frame.time = static_cast<double>(next_frame) / frames_per_second;
            frame.id = first_key + static_cast<std::uint32_t>(next_frame % message_count);
            frame.data = next_frame * 0x0001000300050007ull;
            frame.dlc = 8;
            sender->send(frame);
        }
    }

    // Milliseconds spent in the live step for each of `count` displayed frames.
    std::vector<double> run(std::uint64_t& step, std::uint64_t count, bool measure) {
        std::vector<double> costs;
        for (std::uint64_t i = 0; i < count; ++i, ++step) {
            arrive(step);
            const auto begin = std::chrono::steady_clock::now();
            live_step(app, repaint);
            const auto end = std::chrono::steady_clock::now();
            if (measure) costs.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        }
        return costs;
    }
};

// Milliseconds of one call of `work`, the median of `repeats`.
template <class Work>
double cost_of(Work&& work, int repeats = 15);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

template <class Work>
double cost_of(Work&& work, int repeats) {
    std::vector<double> costs;
    for (int i = 0; i < repeats; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        costs.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
    }
    return median(std::move(costs));
}

bool run_capture(double minutes) {
    const auto total_steps = static_cast<std::uint64_t>(minutes * 60.0 * steps_per_second);
    const std::uint64_t window = steps_per_second;  // one second of displayed frames
    if (total_steps < 3 * window) {
        std::fprintf(stderr, "live_step_bench: capture of %g minutes is too short\n", minutes);
        return false;
    }

    Capture capture;
    capture.app.plots = plotted();
    std::uint64_t step = 0;
    // The first displayed frame builds the metadata of every message; it is not typical.
    capture.run(step, 1, false);
    const auto start_costs = capture.run(step, window, true);

    // The middle of the capture only has to fill the live data set: without plots it goes fast.
    std::vector<PlotGroup> plots = std::move(capture.app.plots);
    capture.app.plots.clear();
    capture.run(step, total_steps - 2 * window - 1, false);
    capture.app.plots = std::move(plots);
    capture.run(step, 1, false);  // series catch up with the frames filed meanwhile
    const auto end_costs = capture.run(step, window - 1, true);

    const auto& live = *capture.app.live_data;
    std::size_t stored = 0;
    for (const auto& [key, frames] : live.frames) stored += frames.size();
    std::size_t points = 0;
    for (const auto& group : capture.app.plots)
        for (const auto& series : group.series) points += series.points.size();

    std::printf("live capture: %g min, %.0f frames/s over %d messages, %d fps, %d plotted signals\n", minutes,
                frames_per_second, message_count, steps_per_second, plotted_signals);
    std::printf("frames stored at the end: %zu, plotted points: %zu, tree nodes: %zu\n", stored, points,
                capture.app.tree.size());
    std::printf("live step per displayed frame, first second: median %.3f ms, mean %.3f ms\n", median(start_costs),
                mean(start_costs));
    std::printf("live step per displayed frame, last second:  median %.3f ms, mean %.3f ms\n", median(end_costs),
                mean(end_costs));
    std::printf("ratio last/first (median): %.1f\n", median(end_costs) / median(start_costs));
    // What a step would cost if it rebuilt the tree and recomputed every series in full.
    const double tree_ms = cost_of([&] { capture.app.tree = build_tree(live); });
    const double series_ms = cost_of([&] { refresh_series(capture.app.plots, live); });
    std::printf("at the end: build_tree %.3f ms, refresh_series %.3f ms (%.1f ns per plotted point)\n", tree_ms,
                series_ms, series_ms * 1e6 / static_cast<double>(points));
    std::printf("frame budget used at the end (16.7 ms at 60 fps): %.0f%%\n\n",
                median(end_costs) / (1000.0 / 60.0) * 100.0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) return run_capture(std::atof(argv[1])) ? 0 : 1;
    return run_capture(10.0) && run_capture(60.0) ? 0 : 1;
}
