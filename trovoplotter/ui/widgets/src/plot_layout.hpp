// Where a plot's parts go on screen: the data area between a y axis on the left, an optional one
// on the right and optional x axes above and below, each axis as wide as its tick labels need;
// and the drawing of those axes. The time axis strip places its labels with the same rules.
#pragma once

#include "plot_state.hpp"

#include <widgets/plot.hpp>
#include <widgets/plot_ticks.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

namespace widgets {

// Sizes that follow from the font.
struct AxisMetrics {
    float font = 0.0f;
    float pad = 0.0f;          // around labels, and the margin of a side without an axis
    float axis_height = 0.0f;  // of an x axis
};
AxisMetrics axis_metrics();

// The least widths of the y axes that a link group asks of its members; 0: none.
struct AxisWidths {
    float left = 0.0f;
    float right = 0.0f;
};

// The screen x of the data area's edges in a frame from `min_x` to `max_x` whose left and right
// sides take `left_width` and `right_width`.
struct DataColumns {
    float left = 0.0f;
    float right = 0.0f;
};
DataColumns data_columns(float min_x, float max_x, float left_width, float right_width);

// What the right side takes: the right axis (never narrower than the group asks), or without one
// the space the group keeps for its members' right axes, or else a small margin.
float right_side_width(bool has_y2, float own_y2_width, float least_y2_width, float pad);

struct Layout {
    ImRect frame;
    ImRect data;
    ImRect x_axis_top, x_axis_bottom, y_axis, y2_axis;
    bool has_top = false, has_bottom = false, has_y2 = false;
    float own_axis_width = 0.0f;   // what its labels need, whatever the link group asks
    float own_axis2_width = 0.0f;  // the same for the right axis; 0 without one

    PlotRegion region_at(ImVec2 p) const;
};

// `least`: the y axes are at least this wide (the widest axes of the plot's link group).
Layout make_layout(const PlotSetup& setup, const PlotBounds& bounds, const PlotYRange& y2,
                   ImVec2 pos, float width, AxisWidths least);

// Ticks of an x axis under a data area from `data_min_x` to `data_max_x`, whose labels may reach
// out to the frame's edges.
std::vector<PlotTick> x_ticks(double x0, double x1, float frame_min_x, float frame_max_x,
                              float data_min_x, float data_max_x);

// The screen x of a tick's line, on a pixel's centre.
float tick_line_x(const PlotTick& tick, float data_min_x);

// Grid, and the tick labels of every axis the layout has; the right axis's ticks are short marks
// at the data area's edge, so its grid does not cross the left one's.
void draw_axes(ImDrawList* draw, const Layout& layout, const PlotBounds& bounds,
               const PlotYRange& y2);

ImU32 with_alpha(ImGuiCol colour, float alpha);

}  // namespace widgets
