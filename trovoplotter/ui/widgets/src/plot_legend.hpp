// A plot's legend: a row per named line in the corner the lines cross least.
#pragma once

#include "plot_lines.hpp"
#include "plot_state.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace widgets {

// Draws the legend of the lines in `state` inside `data`, see-through, and faint while the pointer
// is on it so it never hides the data for good. `left` and `right` place the lines of each y axis
// for the choice of corner.
void draw_legend(ImDrawList* draw, const PlotContextState& state, const ImRect& data,
                 const PlotTransform& left, const PlotTransform& right, ImGuiID plot_id);

}  // namespace widgets
