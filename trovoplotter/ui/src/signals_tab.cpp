// The "Signals" tab: the filter field over the signal tree, whose clicks become tree requests.
#include <trovoplotter/ui/signals_tab.hpp>

#include <trovoplotter/core/tree/node_id.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>
#include <widgets/tree_view.hpp>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>
#include <variant>

namespace trovoplotter {

void show_signals_tab(std::string& filter_text, widgets::TreeView& view, const std::vector<MessageNode>& tree,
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
    const widgets::TreeNodeOptions signal_options{.context_menu = &delay_menu};

    view.clear();
    for (const VisibleMessage& shown : visible_tree(tree, filter_text)) {
        view.begin_directory(shown.message->id.raw(), shown.message->label);
        for (const SignalNode* signal : shown.signals) view.leaf(signal->id.raw(), signal->name, signal_options);
        view.end_directory();
    }
    for (const widgets::TreeReport& report : view.show("signal_tree", {.drag_and_drop = false})) {
        // A click plots or unplots: every signal in the new selection is toggled.
        const auto* changed = std::get_if<widgets::TreeSelectionChanged>(&report);
        if (!changed) continue;
        for (const std::uint64_t raw : changed->selected) {
            const NodeId id = NodeId::from_raw(raw);
            if (id.is_signal()) requests.push_back({TreeRequestKind::ToggleSignal, id});
        }
    }
    ImGui::EndChild();
}

}  // namespace trovoplotter
