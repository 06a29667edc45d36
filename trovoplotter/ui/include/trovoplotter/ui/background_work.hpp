// Whether work runs behind the window whose end changes what it shows, so that the window keeps
// drawing while it runs and draws the frames that settle what its end leaves.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

namespace trovoplotter {

// A decode job is pending, or series jobs are computing plotted series.
bool background_work(const PlotterApp& app);

}  // namespace trovoplotter
