// Executing the Signals tab's requests: plotting and unplotting a signal or its frame delay,
// computed from the data set the record shows.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/tree/tree_request.hpp>

#include <vector>

namespace trovoplotter {

// Plot the signal (or its message's frame delay) named by a signal node id, or unplot it. A long
// series is computed by a job, which asks for a frame through `repaint` when it is done.
void toggle_signal(PlotterApp& app, NodeId node_id, const RepaintHandle& repaint = {});
void toggle_delay(PlotterApp& app, NodeId node_id, const RepaintHandle& repaint = {});

void execute_tree_requests(PlotterApp& app, const std::vector<TreeRequest>& requests,
                           const RepaintHandle& repaint = {});

}  // namespace trovoplotter
