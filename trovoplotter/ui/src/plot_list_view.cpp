// The plot list panel: "+ New plot" and the tree of plots and their series, whose gestures
// become plot list actions.
#include <trovoplotter/ui/plot_list_view.hpp>

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <widgets/tree_view.hpp>

#include <imgui.h>

#include <string>
#include <utility>
#include <variant>

namespace trovoplotter {

namespace {

constexpr std::uint64_t root_node = 1;
constexpr std::uint64_t node_kind_bits = signal_node_flag | plot_node_flag;

DropPosition drop_position(const widgets::TreeDropPosition& position) {
    using From = widgets::TreeDropPosition::Kind;
    using To = DropPosition::Kind;
    switch (position.kind) {
        case From::AtStart: return {To::AtStart, 0};
        case From::AtEnd: return {To::AtEnd, 0};
        case From::Before: return {To::Before, position.node};
        case From::After: return {To::After, position.node};
    }
    return {};
}

std::string plot_label(std::size_t position, const PlotGroup& plot) {
    const std::optional<std::string> unit = majority_unit(plot.series);
    return "Plot " + std::to_string(position) + " [" + (unit ? *unit : std::string("empty")) + "]";
}

}  // namespace

// Actions are built in place: GCC 12 warns (falsely) about converting temporaries into the variant.
void show_plot_list(const std::vector<PlotGroup>& plots, std::vector<PlotListAction>& actions) {
    if (ImGui::Button("+ New plot")) actions.emplace_back(std::in_place_type<NewPlot>);

    ImGui::BeginChild("plot_list_area", ImVec2(0.0f, 0.0f));
    const widgets::TreeContextMenu plot_menu = [&actions](std::uint64_t node_id) {
        if (ImGui::Button("Remove plot")) {
            actions.emplace_back(std::in_place_type<RemovePlot>, RemovePlot{node_id & ~node_kind_bits});
            ImGui::CloseCurrentPopup();
        }
    };
    const widgets::TreeContextMenu series_menu = [&actions](std::uint64_t node_id) {
        if (ImGui::Button("Remove signal")) {
            actions.emplace_back(std::in_place_type<RemoveSignal>, RemoveSignal{node_id});
            ImGui::CloseCurrentPopup();
        }
    };
    const widgets::TreeNodeOptions plot_options{.accepts_drops = true, .activatable = true, .context_menu = &plot_menu};
    const widgets::TreeNodeOptions series_options{.accepts_drops = false, .activatable = true, .context_menu = &series_menu};

    // The node list is rebuilt every frame; keeping its memory saves tens of thousands of fresh
    // allocations (and page faults) per frame for a large database.
    static thread_local widgets::TreeView view;
    view.clear();
    view.begin_directory(root_node, "Plots", {.accepts_drops = true});
    for (std::size_t i = 0; i < plots.size(); ++i) {
        view.begin_directory(plots[i].id | plot_node_flag, plot_label(i + 1, plots[i]), plot_options);
        for (const SignalSeries& series : plots[i].series) view.leaf(series.key, series.name, series_options);
        view.end_directory();
    }
    view.end_directory();

    for (widgets::TreeReport& report : view.show("plot_list_tree", {.drag_and_drop = true})) {
        if (auto* moved = std::get_if<widgets::TreeMoved>(&report)) {
            actions.emplace_back(std::in_place_type<MovePlotNodes>,
                                 MovePlotNodes{std::move(moved->dragged), moved->target, drop_position(moved->position)});
        } else if (const auto* activated = std::get_if<widgets::TreeActivated>(&report)) {
            for (const std::uint64_t id : activated->nodes) {
                if (id & signal_node_flag)
                    actions.emplace_back(std::in_place_type<RemoveSignal>, RemoveSignal{id});
                else if (id & plot_node_flag)
                    actions.emplace_back(std::in_place_type<RemovePlot>, RemovePlot{id & ~node_kind_bits});
            }
        }
    }
    ImGui::EndChild();
}

}  // namespace trovoplotter
