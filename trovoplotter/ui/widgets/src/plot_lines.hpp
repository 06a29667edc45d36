// Drawing a line of plot points into a draw list: mapped to the screen, clipped to a rectangle in
// double precision (so far-away points neither lose precision nor cost vertices), and drawn as
// traces that stay continuous however densely the points lie.
#pragma once

#include <widgets/plot.hpp>

#include <imgui.h>

#include <span>
#include <vector>

namespace widgets {

// Plot coordinates to screen coordinates.
struct PlotTransform {
    double x0 = 0.0, y0 = 0.0;        // plot coordinates of the data area's lower left corner
    double left = 0.0, bottom = 0.0;  // its screen position
    double scale_x = 1.0, scale_y = 1.0;

    PlotTransform(const PlotBounds& bounds, ImVec2 data_min, ImVec2 data_max);
    double screen_x(double x) const { return left + (x - x0) * scale_x; }
    double screen_y(double y) const { return bottom - (y - y0) * scale_y; }
    double plot_x(double sx) const { return x0 + (sx - left) / scale_x; }
    double plot_y(double sy) const { return y0 + (bottom - sy) / scale_y; }
};

struct ClipRect {
    double min_x, min_y, max_x, max_y;
};

// Clips the segment a-b to the rectangle; false when nothing of it is inside. On success t0 <= t1
// are the parameters of the kept part along a + t (b - a).
bool clip_segment(double ax, double ay, double bx, double by, const ClipRect& clip, double& t0, double& t1);

// Appends traces through `points` to `draw`, one per run between breaks (non-finite points, or
// where the line leaves the rectangle). A line of a single point is drawn as a dot.
void draw_plot_line(ImDrawList* draw, std::span<const PlotPoint> points, const PlotTransform& transform,
                    const ClipRect& clip, ImU32 colour, float width, std::vector<ImVec2>& scratch);

}  // namespace widgets
