// A plot's legend: a row per named line in the corner the lines cross least, never taller than
// the data area. Entries that do not fit fold into a last row "+N more", which lists them all in a
// tooltip while the pointer rests on it.
#pragma once

#include "plot_lines.hpp"
#include "plot_state.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>

namespace widgets {

struct LegendFold {
    std::size_t shown = 0;   // the first entries, a row each
    std::size_t hidden = 0;  // the rest, told by a last row "+N more"; 0: no such row
};

// How `entries` fold into at most `rows` rows: all of them when they fit, or else one row less
// than fits and the "+N more" row.
LegendFold fold_legend(std::size_t entries, std::size_t rows);

// How many rows `row_height` high with `gap` between them fit in `height`, `pad` above and below.
std::size_t legend_rows_that_fit(float height, float row_height, float gap, float pad);

// Draws the legend of the lines in `state` inside `data`, see-through, and faint while the pointer
// is on it so it never hides the data for good. `left` and `right` place the lines of each y axis
// for the choice of corner; `hovered`: the pointer is on the plot and no gesture is under way.
void draw_legend(ImDrawList* draw, const PlotContextState& state, const ImRect& data,
                 const PlotTransform& left, const PlotTransform& right, ImGuiID plot_id,
                 bool hovered);

}  // namespace widgets
