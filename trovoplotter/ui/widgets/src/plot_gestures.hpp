// What the pointer does to a plot: pans, zooms and fits its ranges, each axis under the pointer
// alone where the gesture is over an axis.
#pragma once

#include "plot_layout.hpp"
#include "plot_state.hpp"

namespace widgets {

// Applies the gestures of this frame to the plot's state, in the transform of the frame before;
// fits are only asked for (PlotState::fit_*), for the caller to do once the lines are known.
// True when a right click (pressed and released without moving) ended over the data area.
bool handle_gestures(const Layout& layout, PlotState& state, bool hovered, bool held, bool pressed);

}  // namespace widgets
