// Frame cost of the Signals tab with a large database, CPU side, in a headless ImGui context:
// 5,000 messages of 10 signals each, every directory open, in a side panel 600 points tall. To
// read the split as ratios measured in the same run: the same frame with an empty tree (ImGui's
// own cost), the filter alone, and building the tree view's node list without drawing it.
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>
#include <trovoplotter/ui/signals_tab.hpp>
#include <widgets/tree_view.hpp>

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t message_count = 5000;
constexpr std::uint16_t signals_per_message = 10;

const std::vector<trovoplotter::MessageNode>& big_tree() {
    static const std::vector<trovoplotter::MessageNode> tree = [] {
        static const char* const names[] = {"EngineRpm", "CoolantTemp", "VehicleSpeed", "BrakePressure",
                                            "SteeringAngle", "ThrottlePos", "GearSelected", "OilPressure",
                                            "BatteryVoltage", "AmbientTemp"};
        std::vector<trovoplotter::MessageNode> nodes(message_count);
        for (std::uint32_t m = 0; m < message_count; ++m) {
            char label[64];
            std::snprintf(label, sizeof label, "0x%X  Message_%u", 0x100 + m, m);
            nodes[m].label = label;
            nodes[m].id = trovoplotter::NodeId::message(0x100 + m);
            for (std::uint16_t s = 0; s < signals_per_message; ++s)
                nodes[m].children.push_back({std::string(names[s]) + "_" + std::to_string(m),
                                             trovoplotter::NodeId::signal(0x100 + m, s)});
        }
        return nodes;
    }();
    return tree;
}

class Headless {
public:
    Headless() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1600, 1000);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.MousePos = ImVec2(100, 300);  // over the tree: a hovered row is drawn
    }
    ~Headless() { ImGui::DestroyContext(context_); }

    void frame(const std::vector<trovoplotter::MessageNode>& tree, std::string& filter) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 600));
        ImGui::Begin("side panel", nullptr, ImGuiWindowFlags_NoDecoration);
        std::vector<trovoplotter::TreeRequest> requests;
        trovoplotter::show_signals_tab(filter, view_, tree, requests);
        ImGui::End();
        ImGui::Render();
    }

private:
    ImGuiContext* context_ = nullptr;
    widgets::TreeView view_;  // kept from frame to frame, as the window keeps it
};

void run_frames(benchmark::State& state, const std::vector<trovoplotter::MessageNode>& tree, std::string filter) {
    Headless ui;
    for (int i = 0; i < 3; ++i) ui.frame(tree, filter);
    for (auto _ : state) ui.frame(tree, filter);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SignalsTabFrame_5000x10(benchmark::State& state) { run_frames(state, big_tree(), ""); }

// A pattern that keeps about a tenth of the signals and no message label whole.
void BM_SignalsTabFrame_5000x10_Filtered(benchmark::State& state) { run_frames(state, big_tree(), "Brake"); }

void BM_SignalsTabFrame_EmptyTree(benchmark::State& state) { run_frames(state, {}, ""); }

void BM_VisibleTreeOnly_5000x10(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(trovoplotter::visible_tree(big_tree(), ""));
}

void BM_VisibleTreeOnly_5000x10_Filtered(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(trovoplotter::visible_tree(big_tree(), "Brake"));
}

// The node list the tab hands to the tree view each frame, without drawing.
void BM_TreeViewNodesOnly_5000x10(benchmark::State& state) {
    const auto visible = trovoplotter::visible_tree(big_tree(), "");
    for (auto _ : state) {
        widgets::TreeView view;
        for (const auto& shown : visible) {
            view.begin_directory(shown.message->id.raw(), shown.message->label);
            for (const auto* signal : shown.signals) view.leaf(signal->id.raw(), signal->name);
            view.end_directory();
        }
        benchmark::DoNotOptimize(view.size());
    }
}

// The same with one view whose memory is reused from frame to frame.
void BM_TreeViewNodesOnly_5000x10_Reused(benchmark::State& state) {
    const auto visible = trovoplotter::visible_tree(big_tree(), "");
    widgets::TreeView view;
    for (auto _ : state) {
        view.clear();
        for (const auto& shown : visible) {
            view.begin_directory(shown.message->id.raw(), shown.message->label);
            for (const auto* signal : shown.signals) view.leaf(signal->id.raw(), signal->name);
            view.end_directory();
        }
        benchmark::DoNotOptimize(view.size());
    }
}

BENCHMARK(BM_SignalsTabFrame_5000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalsTabFrame_5000x10_Filtered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalsTabFrame_EmptyTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleTreeOnly_5000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleTreeOnly_5000x10_Filtered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewNodesOnly_5000x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewNodesOnly_5000x10_Reused)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
