// Placeholder until the plot widget is written.
#include <trovoplotter/ui/plot_panel.hpp>

#include <imgui.h>

namespace trovoplotter {

void show_plot_panel(const std::vector<PlotGroup>& plots, std::optional<double>&, std::optional<double>&, bool) {
    if (plots.empty()) ImGui::TextUnformatted("Click a signal in the tree to plot it.");
}

}  // namespace trovoplotter
