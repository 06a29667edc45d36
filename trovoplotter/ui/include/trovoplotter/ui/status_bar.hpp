// The status bar along the bottom of the window: the shown log's figures, or live capture's state
// and rate, or a decode's progress; the time under the pointer at its right end.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/view_state.hpp>

namespace trovoplotter {

// Its height, the room the rest of the window leaves it.
float status_bar_height();

// Draws the bar as a window of its own across the bottom of the main viewport. Samples the live
// frame count into `view.live_rate`.
void show_status_bar(const PlotterApp& app, ViewState& view);

}  // namespace trovoplotter
