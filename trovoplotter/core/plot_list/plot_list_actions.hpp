// Executing the plot list view's actions: new plot, removals, and drag-and-drop moves of plots
// and series.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/plot_list/plot_list_action.hpp>

#include <vector>

namespace trovoplotter {

// Runs the actions in queue order, each on the list as the ones before it left it. A new plot
// takes `next_plot_id`, which then counts on.
void execute_plot_list_actions(std::vector<PlotGroup>& plots, PlotId& next_plot_id,
                               const std::vector<PlotListAction>& actions);

}  // namespace trovoplotter
