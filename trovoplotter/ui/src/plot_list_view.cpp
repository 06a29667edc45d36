// The plot list panel: "+ New plot" and the tree of plots and their series, whose gestures
// become plot list actions.
#include <trovoplotter/ui/plot_list_view.hpp>

#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <widgets/tree_view.hpp>

#include <imgui.h>

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace trovoplotter {

namespace {

// Builds the tree of plots and their series afresh on each call, shows it, and turns the user's
// gestures into actions appended to the caller's list. The plots are const here, so the tree
// changes only once the caller has applied those actions. Nodes pass through the tree widget as
// raw 64-bit ids, and the helpers turn its reports back into node ids, drop positions and plots.
// The result is the plot of a node selected on its own.
DropPosition drop_position(const widgets::TreeDropPosition& position) {
    using From = widgets::TreeDropPosition::Kind;
    using To = DropPosition::Kind;
    switch (position.kind) {
        // The start and end positions have no neighbouring node, so the id stays at its default.
        case From::AtStart: return {To::AtStart, {}};
        case From::AtEnd: return {To::AtEnd, {}};
        case From::Before: return {To::Before, NodeId::from_raw(position.node)};
        case From::After: return {To::After, NodeId::from_raw(position.node)};
    }
    return {};
}

std::vector<NodeId> node_ids(const std::vector<std::uint64_t>& raw) {
    std::vector<NodeId> ids;
    ids.reserve(raw.size());
    for (const std::uint64_t id : raw) ids.push_back(NodeId::from_raw(id));
    return ids;
}

// The plot a plot node or a series node belongs to.
std::optional<PlotId> plot_of(const std::vector<PlotGroup>& plots, NodeId node) {
    // A node that matches no plot and no series, such as one whose plot is gone, gives an empty
    // result.
    for (const PlotGroup& group : plots) {
        if (node.is_plot() && node.plot_id() == group.id) return group.id;
        for (const PlottedSeries& series : group.series) {
            // The node's kind is tested first, so a plot's id is never turned into a series key.
            if (node.is_signal() && SeriesKey::from_node(node) == series.key) return group.id;
        }
    }
    return std::nullopt;
}

}  // namespace

// Actions are built in place: GCC 12 warns (falsely) about converting temporaries into the variant.
std::optional<PlotId> show_plot_list(const std::vector<PlotGroup>& plots, widgets::TreeView& view,
                                     std::vector<PlotListAction>& actions) {
    std::optional<PlotId> chosen;
    if (ImGui::Button("+ New plot")) actions.emplace_back(std::in_place_type<NewPlot>);

    ImGui::BeginChild("plot_list_area", ImVec2(0.0f, 0.0f));
    // The options below keep a pointer to this menu, so it must outlive the call to view.show.
    const widgets::TreeContextMenu plot_menu = [&actions](std::uint64_t node_id) {
        if (ImGui::Button("Remove plot")) {
            actions.emplace_back(std::in_place_type<RemovePlot>, RemovePlot{NodeId::from_raw(node_id).plot_id()});
            ImGui::CloseCurrentPopup();
        }
    };
    const widgets::TreeContextMenu series_menu = [&actions](std::uint64_t node_id) {
        if (ImGui::Button("Remove signal")) {
            actions.emplace_back(std::in_place_type<RemoveSignal>,
                                 RemoveSignal{SeriesKey::from_node(NodeId::from_raw(node_id))});
            ImGui::CloseCurrentPopup();
        }
    };
    const widgets::TreeNodeOptions plot_options{.accepts_drops = true, .activatable = true, .context_menu = &plot_menu};
    // Series take no drops themselves; only the root and the plots do.
    const widgets::TreeNodeOptions series_options{.accepts_drops = false, .activatable = true, .context_menu = &series_menu};

    view.clear();
    view.begin_directory(NodeId::plot_list_root().raw(), "Plots", {.accepts_drops = true});
    for (std::size_t i = 0; i < plots.size(); ++i) {
        // The id comes from the plot and only the label from its position, so a plot that moves
        // from second to first keeps its node while its label is made anew.
        view.begin_directory(NodeId::plot(plots[i].id).raw(), plot_label(i, plots[i].series), plot_options);
        for (const PlottedSeries& series : plots[i].series) {
            view.leaf(NodeId::series(series.key).raw(), series.name, series_options);
        }
        view.end_directory();
    }
    view.end_directory();

    for (widgets::TreeReport& report : view.show("plot_list_tree", {.drag_and_drop = true})) {
        if (const auto* selection = std::get_if<widgets::TreeSelectionChanged>(&report)) {
            // Selecting several nodes, or none, leaves the result as it was, so a multiple
            // selection chooses no plot.
            if (selection->selected.size() == 1)
                chosen = plot_of(plots, NodeId::from_raw(selection->selected[0]));
        } else if (const auto* moved = std::get_if<widgets::TreeMoved>(&report)) {
            actions.emplace_back(std::in_place_type<MovePlotNodes>,
                                 MovePlotNodes{node_ids(moved->dragged), NodeId::from_raw(moved->target),
                                               drop_position(moved->position)});
        } else if (const auto* activated = std::get_if<widgets::TreeActivated>(&report)) {
            // Activating a node asks for its removal, with one action per node: a plot activated
            // together with one of its series yields both a RemovePlot and a RemoveSignal. Nodes
            // that are neither are passed over.
            for (const NodeId id : node_ids(activated->nodes)) {
                if (id.is_signal())
                    actions.emplace_back(std::in_place_type<RemoveSignal>, RemoveSignal{SeriesKey::from_node(id)});
                else if (id.is_plot())
                    actions.emplace_back(std::in_place_type<RemovePlot>, RemovePlot{id.plot_id()});
            }
        }
    }
    // EndChild is due whatever BeginChild returned, so no path may leave the function before it.
    ImGui::EndChild();
    return chosen;
}

}  // namespace trovoplotter
