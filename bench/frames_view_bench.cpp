// The frames view on a log of 20 M frames of 200 identifiers (380 s of traffic at rates from 1 to
// 1,000 frames a second): what its jobs cost off the frame loop (the overview of every identifier,
// the bit activity of the busiest one over the whole log and over a tenth of it), and what it adds
// to a frame of the whole window, CPU side, headless: the frame with the panel shown (a row
// selected, bytes at a time found for every row on screen) against the same frame with the panel
// hidden, in the same run.
#include <trovoplotter/core/frames/bit_activity.hpp>
#include <trovoplotter/core/frames/frame_overview.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/frame_loop.hpp>
#include <trovoplotter/ui/view_state.hpp>
#include <widgets/side_panel.hpp>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr double log_seconds = 380.0;

std::shared_ptr<const trovo::DataSet> big_log() {
    static const std::shared_ptr<const trovo::DataSet> data = [] {
        auto set = std::make_shared<trovo::DataSet>();
        constexpr double rates[] = {1, 10, 20, 50, 100, 100, 200, 500, 1000, 1000};
        std::mt19937_64 random(5);
        for (std::uint32_t i = 0; i < 200; ++i) {
            const std::uint32_t key = i % 5 == 4 ? 0x80000000u | (0x18FF0000u + i) : 0x100u + 3 * i;
            const double rate = rates[random() % std::size(rates)];
            trovo::FrameSequence& frames = set->frames[key];
            frames.resize(static_cast<std::size_t>(log_seconds * rate));
            std::uint64_t payload = random();
            for (std::size_t n = 0; n < frames.size(); ++n) {
                // A counter, a few slow bits, noisy low bits of analogue values.
                payload = (payload & ~0xFull) | (n & 0xF);
                if (random() % 64 == 0) payload ^= std::uint64_t{1} << (8 + random() % 40);
                payload ^= (random() & 0x0303) << 16;
                frames[n] = trovo::CanFrame{static_cast<double>(n) / rate, payload, key, 1,
                                            trovo::FrameFlags::None,       8};
            }
        }
        return set;
    }();
    return data;
}

const trovoplotter::FrameOverview& big_overview() {
    static const trovoplotter::FrameOverview overview =
        trovoplotter::build_frame_overview(*big_log());
    return overview;
}

const trovoplotter::IdentifierRow& busiest_row() {
    const auto& rows = big_overview().rows;
    return *std::max_element(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.count < b.count; });
}

void BM_Overview_20M(benchmark::State& state) {
    const auto data = big_log();
    std::size_t frames = 0;
    for (auto _ : state) frames = trovoplotter::build_frame_overview(*data).frames;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void activity(benchmark::State& state, std::optional<trovoplotter::TimeRange> range) {
    const trovoplotter::RowFrames frames(*big_log(), busiest_row());
    std::size_t counted = 0;
    for (auto _ : state) counted = trovoplotter::count_bit_changes(frames, range).frames();
    state.counters["frames"] = static_cast<double>(counted);
}

void BM_BitActivity_Busiest_All(benchmark::State& state) { activity(state, std::nullopt); }
void BM_BitActivity_Busiest_Tenth(benchmark::State& state) {
    activity(state, trovoplotter::TimeRange{100.0, 130.0});
}

class NoDialog final : public trovoplotter::FileDialog {
public:
    std::optional<std::filesystem::path> open(std::span<const trovoplotter::FileFilter>) override {
        return {};
    }
    std::optional<std::filesystem::path> save(std::string_view, std::string_view,
                                              std::string_view) override {
        return {};
    }
};

// The whole window, headless, showing the big log; the frames panel shown or hidden.
class Window {
public:
    explicit Window(bool panel_shown) {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1600, 1000);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        widgets::register_panel_settings();
        app_.active_data = big_log();
        view_.frames.shown = panel_shown;
        view_.cursors.a = 150.0;  // the bytes of every row at 150 s, found by binary search
        view_.frames.selected = trovoplotter::FramesRowId{busiest_row().key, busiest_row().channel};
        // Until the jobs have delivered what the panel shows.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        do {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (view_.frames.model.working() && std::chrono::steady_clock::now() < give_up);
        for (int i = 0; i < 3; ++i) frame();
    }
    ~Window() { ImGui::DestroyContext(context_); }

    int frame() {
        ImGui::NewFrame();
        trovoplotter::run_frame(app_, view_, trovoplotter::FrameInputs{dialog_, {}, {}, nullptr});
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    }

private:
    ImGuiContext* context_ = nullptr;
    trovoplotter::PlotterApp app_;
    trovoplotter::ViewState view_;
    NoDialog dialog_;
};

void window_frames(benchmark::State& state, bool panel_shown) {
    Window window(panel_shown);
    int vertices = 0;
    for (auto _ : state) vertices = window.frame();
    state.counters["vertices"] = vertices;
}

void BM_WindowFrame_PanelShown(benchmark::State& state) { window_frames(state, true); }
void BM_WindowFrame_PanelHidden(benchmark::State& state) { window_frames(state, false); }

}  // namespace

BENCHMARK(BM_Overview_20M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BitActivity_Busiest_All)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitActivity_Busiest_Tenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_PanelHidden)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrame_PanelShown)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
