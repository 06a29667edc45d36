// Frame cost of the plot panel, CPU side, in a headless ImGui context: 8 plots of 4 series with a
// million points each, all visible, in a window 1,600 points wide. Alongside, to read the split as
// ratios measured in the same run: the same frame with no points (the widgets' own cost), with
// series short enough to need no thinning but drawing as many points (the drawing cost), and the
// per-series slicing, thinning and breaking without ImGui. And a click that plots a signal of a
// message with 10 M frames: from the toggle to the drawn frame.
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/plot/series_lines.hpp>
#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/series_memory.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>
#include <trovoplotter/ui/plot_panel.hpp>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int plot_count = 8;
constexpr int series_per_plot = 4;

// A noisy waveform over 1,000 s, a different one per position.
trovoplotter::SignalSeries make_series(int position, std::size_t points_per_series) {
    static const char* const names[] = {"SignalA", "SignalB", "SignalC", "SignalD"};
    trovoplotter::SignalSeries s{.name = names[position % 4], .unit = "V", .points = {}, .key = {},
                                 .gap_threshold = 0.0, .thinning = {}, .message = {}, .value_names = {}};
    s.points.resize(points_per_series);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(position);
    for (std::size_t i = 0; i < points_per_series; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) * (1000.0 / static_cast<double>(points_per_series));
        s.points[i] = {t, 100.0 * std::sin(t * (0.05 + 0.01 * position)) + (noise >> 24) * 0.1};
    }
    s.gap_threshold = trovoplotter::compute_gap_threshold(s.points);
    s.thinning = trovoplotter::build_thinning_index(s.points);
    return s;
}

std::vector<trovoplotter::PlotGroup> make_plots(std::size_t points_per_series) {
    std::vector<trovoplotter::PlottedSeries> shapes;
    for (int k = 0; k < series_per_plot; ++k) shapes.push_back(make_series(k, points_per_series));
    std::vector<trovoplotter::PlotGroup> groups(plot_count);
    for (int g = 0; g < plot_count; ++g) {
        groups[g].id = trovoplotter::PlotId{static_cast<std::uint64_t>(g)};
        groups[g].series = shapes;
    }
    return groups;
}

const std::vector<trovoplotter::PlotGroup>& big_plots() {
    static const std::vector<trovoplotter::PlotGroup> plots = make_plots(1'000'000);
    return plots;
}

class Headless {
public:
    Headless() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1600, 1000);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.MousePos = ImVec2(800, 500);  // legends show values, a cursor line is drawn
    }
    ~Headless() { ImGui::DestroyContext(context_); }

    // Returns the number of vertices the frame produced.
    int frame(const std::vector<trovoplotter::PlotGroup>& plots) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration);
        trovoplotter::show_plot_panel(plots, hover_time_, data_end_time_, cursors_, memory_, {});
        ImGui::End();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }

private:
    ImGuiContext* context_ = nullptr;
    std::optional<double> hover_time_;
    std::optional<double> data_end_time_;
    trovoplotter::PlotCursors cursors_;
    trovoplotter::PlotPanelMemory memory_;
};

void run_frames(benchmark::State& state, const std::vector<trovoplotter::PlotGroup>& plots) {
    Headless ui;
    for (int i = 0; i < 3; ++i) ui.frame(plots);  // fit, settle the layout
    int vertices = 0;
    for (auto _ : state) vertices = ui.frame(plots);
    state.counters["vertices"] = vertices;
}

void BM_PanelFrame_8x4x1M(benchmark::State& state) { run_frames(state, big_plots()); }

void BM_PanelFrame_8x4_Empty(benchmark::State& state) {
    std::vector<trovoplotter::PlotGroup> empty = big_plots();
    for (auto& g : empty) {
        for (auto& s : g.series) {
            s.points.clear();
            s.thinning = {};
        }
    }
    run_frames(state, empty);
}

// As many drawn points as the thinned frame (two per column), but nothing to thin.
void BM_PanelFrame_8x4x3k(benchmark::State& state) { run_frames(state, make_plots(3000)); }

// The panel's per-plot work for one frame (slice, thin, break, label), without ImGui, for a view
// given per frame.
template <class View>
void series_lines_frames(benchmark::State& state, const View& view) {
    const auto& plots = big_plots();
    const double t_end = plots[0].series[0].points.back().time;
    std::size_t drawn = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        drawn = 0;
        const auto [x0, x1] = view(t_end, frame++);
        for (const auto& g : plots) {
            auto lines = trovoplotter::build_plot_lines(g.series, x0, x1, 1540.0, 500.0, &support::WorkerPool::shared());
            for (const auto& series_lines : lines) drawn += series_lines.points.size();
            benchmark::DoNotOptimize(lines);
        }
    }
    state.counters["points_drawn"] = static_cast<double>(drawn);
}

// The same view on every frame.
void BM_SeriesLinesOnly_8x4x1M(benchmark::State& state) {
    series_lines_frames(state, [](double t_end, std::size_t) { return std::pair(0.0, t_end); });
}

// A view that moves on every frame, as while panning or zooming: every column edge falls somewhere
// new, so nothing of the previous frame's reads is reused.
void BM_SeriesLinesOnly_8x4x1M_Moving(benchmark::State& state) {
    series_lines_frames(state, [](double t_end, std::size_t frame) {
        const double shift = static_cast<double>(frame % 101) * 0.0731;
        return std::pair(shift, t_end - 0.5 * shift);
    });
}

// A record showing one message of 10 M frames, 10 ms apart, with a 16-bit signal.
trovoplotter::PlotterApp& app_with_big_message() {
    static trovoplotter::PlotterApp* const app = [] {
        auto data = std::make_shared<trovo::DataSet>();
        trovo::MessageMetadata& message = data->metadata[0x123];
        message.id = 0x123;
        trovo::SignalMetadata signal;
        signal.name = "Speed";
        signal.unit = "km/h";
        signal.signal.name = "Speed";
        signal.signal.start_bit = 8;
        signal.signal.size = 16;
        signal.signal.factor = 0.01;
        message.signals.push_back(signal);
        trovo::FrameSequence& frames = data->frames[0x123];
        frames.resize(10'000'000);
        std::mt19937_64 random(1);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frames[i] = trovo::CanFrame{static_cast<double>(i) * 0.01, random(), 0x123, 1,
                                        trovo::FrameFlags::None,       8};
        }
        auto* record = new trovoplotter::PlotterApp;
        record->active_data = std::move(data);
        return record;
    }();
    return *app;
}

// The click's whole cost: the toggle computes the series and places it, the next frame draws it.
// With `fresh_memory` nothing of an earlier series is kept, as on the first plot of a session.
void click_to_drawn_frame(benchmark::State& state, bool fresh_memory) {
    trovoplotter::PlotterApp& app = app_with_big_message();
    const auto node = trovoplotter::NodeId::signal(0x123, 0);
    Headless ui;
    ui.frame(app.plots);
    for (auto _ : state) {
        state.PauseTiming();
        if (fresh_memory) trovoplotter::series_memory::release_kept();
        state.ResumeTiming();
        trovoplotter::toggle_signal(app, node);
        benchmark::DoNotOptimize(ui.frame(app.plots));
        state.PauseTiming();
        trovoplotter::toggle_signal(app, node);  // unplot again
        ui.frame(app.plots);
        state.ResumeTiming();
    }
}

void BM_ClickToDrawnFrame_10M(benchmark::State& state) { click_to_drawn_frame(state, false); }
void BM_ClickToDrawnFrame_10M_FreshMemory(benchmark::State& state) { click_to_drawn_frame(state, true); }

BENCHMARK(BM_PanelFrame_8x4x1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFrame_8x4x3k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFrame_8x4_Empty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesLinesOnly_8x4x1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesLinesOnly_8x4x1M_Moving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickToDrawnFrame_10M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ClickToDrawnFrame_10M_FreshMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
