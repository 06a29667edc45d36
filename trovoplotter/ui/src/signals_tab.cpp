// The "Signals" tab: the filter field over the signal tree, whose clicks become tree requests.
#include <trovoplotter/ui/signals_tab.hpp>

#include <trovoplotter/core/plot/series_colour.hpp>
#include <trovoplotter/core/tree/node_description.hpp>
#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>
#include <trovoplotter/ui/guidance.hpp>
#include <widgets/tree_view.hpp>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <unordered_map>
#include <variant>

namespace trovoplotter {
namespace {

// The colour each plotted signal's values are drawn in, by signal node id.
std::unordered_map<std::uint64_t, ImU32> plotted_colours(const std::vector<PlotGroup>& plots) {
    std::unordered_map<std::uint64_t, ImU32> colours;
    for (const PlotGroup& plot : plots) {
        for (const PlottedSeries& series : plot.series) {
            if (series.key.is_delay()) continue;
            const Srgb8 c = series_colour(series.colour);
            colours.try_emplace(series.key.raw(), IM_COL32(c.r, c.g, c.b, c.a));
        }
    }
    return colours;
}

void wrapped_tooltip(const std::string& text) {
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
}

}  // namespace

void show_signals_tab(const PlotterApp& app, std::string& filter_text, widgets::TreeView& view,
                      std::vector<TreeRequest>& requests) {
    ImGui::SetNextItemWidth(-FLT_MIN);
    ImGui::InputTextWithHint("##filter", "Filter messages/signals", &filter_text);

    ImGui::BeginChild("signal_tree_area", ImVec2(0.0f, 0.0f));
    const widgets::TreeContextMenu delay_menu = [&requests](std::uint64_t node_id) {
        if (ImGui::Button("Plot frame delay (\xCE\x94t)")) {
            requests.push_back({TreeRequestKind::ToggleDelay, NodeId::from_raw(node_id)});
            ImGui::CloseCurrentPopup();
        }
    };
    // Looked up only for the row under the pointer: a large database has tens of thousands of rows.
    const widgets::TreeTooltip tooltip = [&app](std::uint64_t node_id) {
        const NodeId id = NodeId::from_raw(node_id);
        const trovo::MessageKey key = id.is_signal() ? id.message_key() : id.message_node_key();
        const MessageNode* message = find_message(app.tree, key);
        if (!message) return;
        if (!id.is_signal()) return wrapped_tooltip(message_description(*message));
        // By id: defined signals and an unknown identifier's frame delay are not at their index.
        const auto child = std::find_if(message->children.begin(), message->children.end(),
                                        [id](const SignalNode& node) { return node.id == id; });
        if (child != message->children.end()) wrapped_tooltip(signal_description(*message, *child));
    };
    const auto colours = plotted_colours(app.plots);
    const std::vector<VisibleMessage> visible = visible_tree(app.tree, filter_text);

    view.clear();
    const auto show_message = [&](const VisibleMessage& shown) {
        const MessageNode& message = *shown.message;
        view.begin_directory(message.id.raw(), message.label, {.tooltip = &tooltip});
        for (const SignalNode* signal : shown.signals) {
            ImU32 swatch = 0;
            if (!colours.empty()) {
                const auto colour = colours.find(signal->id.raw());
                if (colour != colours.end()) swatch = colour->second;
            }
            view.leaf(signal->id.raw(), signal->name,
                      {.activatable = true, .context_menu = &delay_menu, .tooltip = &tooltip, .detail = signal->unit,
                       .swatch = swatch});
        }
        view.end_directory();
    };
    std::size_t unknown = 0;
    for (const VisibleMessage& shown : visible) {
        if (shown.message->raw)
            ++unknown;
        else
            show_message(shown);
    }
    // Identifiers no database describes, by their bytes, below the described ones.
    if (unknown > 0) {
        const std::string label = "Unknown identifiers (" + std::to_string(unknown) + ")";
        view.begin_directory(NodeId::unknown_identifiers().raw(), label);
        for (const VisibleMessage& shown : visible) {
            if (shown.message->raw) show_message(shown);
        }
        view.end_directory();
    }
    const widgets::TreeViewSettings settings{.drag_and_drop = false, .single_selection = true, .activate_on_click = true};
    for (const widgets::TreeReport& report : view.show("signal_tree", settings)) {
        // A click (or Enter) toggles exactly the signal it is on; moving the selection plots nothing.
        const auto* activated = std::get_if<widgets::TreeActivated>(&report);
        if (!activated) continue;
        for (const std::uint64_t raw : activated->nodes) {
            const NodeId id = NodeId::from_raw(raw);
            if (id.is_signal()) requests.push_back({TreeRequestKind::ToggleSignal, id});
        }
    }
    if (visible.empty()) show_empty_tree_guide(app, filter_text);
    ImGui::EndChild();
}

}  // namespace trovoplotter
