// Whether work runs behind the window whose end changes what it shows, so that the window keeps
// drawing while it runs and draws the frames that settle what its end leaves.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/view_state.hpp>

namespace trovoplotter {

// A decode job is pending, series jobs are computing plotted series, or the frames view's jobs
// are counting.
bool background_work(const PlotterApp& app, const ViewState& view);

}  // namespace trovoplotter
