// Placeholder until the tree view is written: a plain list of the tree.
#include <trovoplotter/ui/signals_tab.hpp>

#include <imgui.h>

namespace trovoplotter {

void show_signals_tab(std::string&, const std::vector<MessageNode>& tree, std::vector<TreeRequest>&) {
    for (const auto& message : tree) ImGui::TextUnformatted(message.label.c_str());
}

}  // namespace trovoplotter
