// Placeholder until the plot list view is written.
#include <trovoplotter/ui/plot_list_view.hpp>

#include <imgui.h>

namespace trovoplotter {

void show_plot_list(const std::vector<PlotGroup>&, std::vector<PlotListAction>& actions) {
    if (ImGui::Button("+ New plot")) actions.push_back(NewPlot{});
}

}  // namespace trovoplotter
