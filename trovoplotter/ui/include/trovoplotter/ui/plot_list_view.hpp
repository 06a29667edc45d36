// The plot list panel: "+ New plot" and the tree of plots and their series.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/plot_list/plot_list_action.hpp>

#include <vector>

namespace trovoplotter {

void show_plot_list(const std::vector<PlotGroup>& plots, std::vector<PlotListAction>& actions);

}  // namespace trovoplotter
