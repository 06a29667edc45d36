// The plot list panel: "+ New plot" and the tree of plots and their series.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/plot_list/plot_list_action.hpp>
#include <widgets/tree_view.hpp>

#include <optional>
#include <vector>

namespace trovoplotter {

// Draws the button and the tree (its nodes built in `view`); queues what the user asked for.
// Returns the plot the user chose with a click on it or on one of its series, to bring it into
// view.
std::optional<PlotId> show_plot_list(const std::vector<PlotGroup>& plots, widgets::TreeView& view,
                                     std::vector<PlotListAction>& actions);

}  // namespace trovoplotter
