// Executing the Signals tab's requests: plotting and unplotting a signal or its frame delay,
// computed from the data set the record shows.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/tree/tree_request.hpp>

#include <vector>

namespace trovoplotter {

// Plot the signal (or its message's frame delay) named by a signal node id, or unplot it.
void toggle_signal(PlotterApp& app, NodeId node_id);
void toggle_delay(PlotterApp& app, NodeId node_id);

void execute_tree_requests(PlotterApp& app, const std::vector<TreeRequest>& requests);

}  // namespace trovoplotter
