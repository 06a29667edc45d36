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
// where the line leaves the rectangle). Points without a finite neighbour make no trace: see
// draw_line_points.
void draw_plot_line(ImDrawList* draw, std::span<const PlotPoint> points, const PlotTransform& transform,
                    const ClipRect& clip, ImU32 colour, float width, std::vector<ImVec2>& scratch);

// `points` as a sample-and-hold line, appended to `out`: between two finite points a and b comes
// the corner (b.x, a.y), so the line holds a's value until b's time and then steps.
void append_step_corners(std::span<const PlotPoint> points, std::vector<PlotPoint>& out);

// The radius of the dot that shows a lone point of a line `width` wide, and of a marker.
float lone_point_radius(float width);
float marker_radius(float width);

// Appends a filled disc for each lone point of `points` (a line of one point, or a point between
// two breaks: how a single sample arrives) and, with `markers`, a smaller one at every other
// point, where the disc reaches into `data`. A disc on the data area's border belongs to it as a
// whole: draw these with a clip rectangle larger than `data` by lone_point_radius(width).
void draw_line_points(ImDrawList* draw, std::span<const PlotPoint> points,
                      const PlotTransform& transform, const ClipRect& data, ImU32 colour,
                      float width, bool markers);

}  // namespace widgets
